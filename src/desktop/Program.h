#pragma once

#include "AppBar.h"
#include "BarClock.h"
#include "DialogWindows.h"
#include "Record.h"
#include "WidgetPrompts.h"

#include <QObject>
#include <QString>

#include <memory>

class QScreen;
class StartupRegistration;
class TAboutBox;
class TCalForm;
class TFileForm;
class TInputForm;
class TMainBody;
class TOutSetForm;
class TTitleBar;
class TVerForm;

// The program as one whole: the eight windows, created once in their order
// and living until the end, the clock between them, and the end in the
// reverse order, so the main window saves the record before the bar gives
// its strip back.
class Program : public QObject
{
    Q_OBJECT

public:
    // programDir holds the record files and the settings file.
    Program(QString programDir, AppBar &appBar, QObject *parent = nullptr);
    // AboutBox, InputForm, OutSetForm, VerForm, CalForm, FileForm, then
    // MainBody, and the bar last. Nothing is written or asked any more.
    ~Program() override;

    // Creates the windows: the bar docks and shows itself on screen, the
    // main window places itself against it, hidden; then the clock starts.
    void start(QScreen *screen);

    // The end of the program, once the message loop has stopped and while
    // every window still stands: the open record is saved, and a failure is
    // shown in the error box. Called once; destroying the windows after it
    // writes nothing.
    void finish();
    // The save of the normal end, for an end that skips it; no window
    // can show a failure then, so it goes to the error output.
    void saveAtAbruptEnd();

    Record &record() { return m_record; }
    Prompts &prompts() { return *m_prompts; }
    TTitleBar *TitleBar() const { return m_titleBar.get(); }
    TMainBody *MainBody() const { return m_mainBody.get(); }
    TFileForm *FileForm() const { return m_fileForm.get(); }
    TCalForm *CalForm() const { return m_calForm.get(); }
    TVerForm *VerForm() const { return m_verForm.get(); }
    TOutSetForm *OutSetForm() const { return m_outSetForm.get(); }
    TInputForm *InputForm() const { return m_inputForm.get(); }
    TAboutBox *AboutBox() const { return m_aboutBox.get(); }

Q_SIGNALS:
    // The bar was closed: the message loop is to stop.
    void terminateRequested();

private:
    // The main window's height goes to the settings file when the user
    // changed it.
    void keepWindowHeight();

    QString m_programDir;
    AppBar &m_appBar;
    DialogWindows m_dialogWindows;
    Record m_record;
    std::unique_ptr<WidgetPrompts> m_prompts;
    std::unique_ptr<StartupRegistration> m_startup;
    std::unique_ptr<BarClock> m_clock;
    std::unique_ptr<TTitleBar> m_titleBar;
    std::unique_ptr<TMainBody> m_mainBody;
    std::unique_ptr<TFileForm> m_fileForm;
    std::unique_ptr<TCalForm> m_calForm;
    std::unique_ptr<TVerForm> m_verForm;
    std::unique_ptr<TOutSetForm> m_outSetForm;
    std::unique_ptr<TInputForm> m_inputForm;
    std::unique_ptr<TAboutBox> m_aboutBox;
    int m_startHeight = 0;
};
