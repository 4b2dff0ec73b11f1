/*
 * Puts the Prompts interface on Qt widgets, so callers that hold only a Prompts reference get the
 * user's reply as a return value. The caption title is fixed at construction, while setParent can
 * exchange the parent later.
 */
#pragma once

#include "Prompts.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The real boxes, built on QMessageBox and QInputDialog.
class WidgetPrompts : public Prompts
{
public:
    // title: the application title, caption of notices and error boxes.
    explicit WidgetPrompts(QString title, QWidget *parent = nullptr);

    void setParent(QWidget *parent) { m_parent = parent; }

    void notice(const QString &text) override;
    void error(const QString &text) override;
    Answer warningYesNo(const QString &text) override;
    Answer warningYesCancel(const QString &text) override;
    Answer confirmYesNo(const QString &text) override;
    // An empty optional is distinct from an empty string, which is still a reply.
    std::optional<QString> input(const QString &caption, const QString &prompt,
                                 const QString &initial) override;

private:
    QWidget *owner() const;
    void placeOnScreen(QDialog &box) const;
    std::function<void(QDialog &)> placer() const;

    QString m_title;
    QWidget *m_parent;
};
