#include "MainMenu.h"

#include <QAction>
#include <QIconEngine>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <utility>

namespace {

// One style for every picture: 16 by 16, a dark outline, one accent colour.
const QColor kInk(0x30, 0x30, 0x40);
const QColor kPaper(0xFF, 0xFF, 0xF4);
const QColor kBlue(0x2E, 0x6F, 0xD0);
const QColor kGreen(0x2E, 0xA0, 0x4A);
const QColor kRed(0xD0, 0x3A, 0x2E);
const QColor kGold(0xE8, 0xB0, 0x30);

using Drawing = std::function<void(QPainter &)>;

// A picture drawn the first time it is looked at, not when its menu is made
// at start: until then it is only its drawing.
class DrawnPicture : public QIconEngine
{
public:
    explicit DrawnPicture(Drawing draw) : m_draw(std::move(draw)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("DrawnPicture"); }
    QIconEngine *clone() const override { return new DrawnPicture(*this); }

private:
    const QIcon &drawn()
    {
        if (m_drawn.isNull()) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(kInk, 1));
            m_draw(p);
            p.end();
            m_drawn = QIcon(pixmap);
        }
        return m_drawn;
    }

    Drawing m_draw;
    QIcon m_drawn;
};

QIcon picture(Drawing draw)
{
    return QIcon(new DrawnPicture(std::move(draw)));
}

// The outline cuts the top right corner, from (10.5, 1.5) to (13.5, 4.5). The paper brush stays
// set afterwards, so a caller that draws another closed shape chooses its own brush first.
void sheet(QPainter &p)
{
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10.5, 1.5);
    path.lineTo(13.5, 4.5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Draws a text line on every second row, both ends included: 5 to 9 gives lines at 5.5, 7.5 and
// 9.5.
void lines(QPainter &p, int from, int to)
{
    for (int y = from; y <= to; y += 2)
        p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
}

QIcon openPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kGold);
        p.drawRect(QRectF(1.5, 4.5, 12, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        p.setBrush(kGold.lighter(120));
        // Drawn last, over the box; its top edge is shifted two pixels to the right of its bottom
        // edge, so the folder looks open.
        QPolygonF flap{{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}};
        p.drawPolygon(flap);
    });
}

QIcon savePicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
    });
}

QIcon renamePicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kPaper);
        p.drawRect(QRectF(0.5, 5.5, 15, 6));
        p.drawLine(QPointF(3.5, 7.5), QPointF(3.5, 9.5));
        // The red pen comes after the frame and the caret, which keep the ink pen.
        p.setPen(QPen(kRed, 2));
        p.drawLine(QPointF(6, 14), QPointF(14, 2));
    });
}

QIcon infoPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(8, 7), QPointF(8, 12));
        // A point takes the pen's width, so this is a dot two pixels across above the stem.
        p.drawPoint(QPointF(8, 4.5));
    });
}

QIcon newPicture()
{
    return picture([](QPainter &p) {
        sheet(p);
        p.setPen(QPen(kGold, 2));
        p.drawLine(QPointF(8.5, 6), QPointF(8.5, 12));
        p.drawLine(QPointF(5.5, 9), QPointF(11.5, 9));
    });
}

QIcon exitPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kPaper);
        p.drawRect(QRectF(2.5, 1.5, 8, 13));
        p.setPen(QPen(kRed, 2));
        p.drawLine(QPointF(7, 8), QPointF(15, 8));
        p.drawLine(QPointF(12, 5), QPointF(15, 8));
        p.drawLine(QPointF(12, 11), QPointF(15, 8));
    });
}

QIcon outputPicture()
{
    return picture([](QPainter &p) {
        sheet(p);
        lines(p, 5, 9);
        p.setPen(QPen(kGreen, 2));
        p.drawLine(QPointF(8.5, 9), QPointF(8.5, 14));
        p.drawLine(QPointF(6, 12), QPointF(8.5, 14.5));
        p.drawLine(QPointF(11, 12), QPointF(8.5, 14.5));
    });
}

QIcon previewPicture()
{
    return picture([](QPainter &p) {
        sheet(p);
        // Only two lines, at 5.5 and 7.5, as the lens starts at 8 and its white fill hides the
        // sheet below it.
        lines(p, 5, 7);
        p.setBrush(Qt::white);
        p.setPen(QPen(kBlue, 1.5));
        p.drawEllipse(QRectF(6.5, 8, 5, 5));
        p.drawLine(QPointF(11, 12.5), QPointF(14.5, 15.5));
    });
}

QIcon settingsPicture()
{
    return picture([](QPainter &p) {
        sheet(p);
        lines(p, 5, 11);
        // The square covers the right ends of the last two lines, so it has to be drawn after
        // them.
        p.setBrush(kGold);
        p.drawRect(QRectF(9.5, 9.5, 6, 6));
    });
}

QIcon registerPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        // Without an outline the small triangle keeps its sharp white shape.
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{6, 4.5}, {12, 8}, {6, 11.5}});
    });
}

QIcon unregisterPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(kRed, 2));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

QIcon aboutPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kGold);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont f = p.font();
        // A size in pixels keeps the sign inside the 13 pixel circle whatever the screen's
        // resolution; a size in points would grow with it.
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon pagePicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kBlue.lighter(150));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        // With the blue brush still set, the inner ellipse would paint over the middle of the line
        // just drawn.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
    });
}

QIcon mailPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF{{1.5, 3.5}, {8, 9}, {14.5, 3.5}});
    });
}

// The menu owns the action. The name is for finding the action as a child object; the user sees
// only the caption, whose & marks the access key.
QAction *entry(QMenu *menu, const char *name, const QString &caption, const QIcon &icon)
{
    QAction *action = menu->addAction(icon, caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

void separator(QMenu *menu, const char *name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

QMenu *menu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *m = bar->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    // The bar shows a menu through its action, a separate object, so both get the name and a
    // search by type and name finds either.
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

} // namespace

// Outside the unnamed namespace because the header offers it to other code, and left out of
// ImageList1() so that the indices there stay as they are.
QIcon findPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(kBlue, 2.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    });
}

QIcon historyPicture()
{
    return picture([](QPainter &p) {
        p.setBrush(kPaper);
        p.drawEllipse(QRectF(2.5, 2.5, 12, 12));
        p.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 5));
        p.drawLine(QPointF(8.5, 8.5), QPointF(11, 10));
        // The arrow at the rim, turning against the clock.
        p.setPen(QPen(kBlue, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(0.75, 0.75, 15.5, 15.5), 100 * 16, 80 * 16);
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{0, 5.5}, {4, 6.5}, {1.5, 9.5}});
    });
}

QList<QIcon> menuPictures()
{
    return {openPicture(),       savePicture(),   renamePicture(),  infoPicture(),     newPicture(),
            exitPicture(),       outputPicture(), previewPicture(), settingsPicture(), registerPicture(),
            unregisterPicture(), aboutPicture(),  pagePicture(),    mailPicture()};
}

MainMenuItems buildMainMenu(QMenuBar *mainMenu)
{
    const QList<QIcon> images = menuPictures();
    MainMenuItems m;
    m.application = menu(mainMenu, "N4", QStringLiteral("アプリケーション(&A)"));
    m.open = entry(m.application, "Open1", QStringLiteral("開く(&O)"), images[0]);
    m.save = entry(m.application, "Save2", QStringLiteral("保存(&S)"), images[1]);
    m.history = entry(m.application, "History1", QStringLiteral("履歴(&H)..."), historyPicture());
    separator(m.application, "N5");
    m.rename = entry(m.application, "CN1", QStringLiteral("名前変更(&C)"), images[2]);
    m.information = entry(m.application, "I2", QStringLiteral("情報入力(&I)"), images[3]);
    separator(m.application, "N6");
    m.newRecord = entry(m.application, "New1", QStringLiteral("新規作成(&N)"), images[4]);
    separator(m.application, "N7");
    m.exit = entry(m.application, "X2", QStringLiteral("終了(&X)"), images[5]);

    m.output = menu(mainMenu, "O3", QStringLiteral("出力(&O)"));
    m.outputFile = entry(m.output, "O4", QStringLiteral("出力(&O)"), images[6]);
    m.trialOutput = entry(m.output, "A1", QStringLiteral("仮出力(&A)"), images[7]);
    separator(m.output, "N2");
    m.outputSettings = entry(m.output, "M3", QStringLiteral("出力メニュー(&M)"), images[8]);

    m.startup = menu(mainMenu, "N12", QStringLiteral("スタートアップ(&S)"));
    m.registerStartup = entry(m.startup, "N13", QStringLiteral("Windows起動時に自動実行(&A)"), images[9]);
    m.unregisterStartup = entry(m.startup, "N1", QStringLiteral("上記の設定を解除(&D)"), images[10]);

    // Ctrl+Z is the selectors' undo; Ctrl+F is the search's.
    m.open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m.save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m.newRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m.outputFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    m.trialOutput->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));

    m.help = menu(mainMenu, "Help2", QStringLiteral("ヘルプ(&H)"));
    m.about = entry(m.help, "About1", QStringLiteral("バージョン情報(&A)"), images[11]);
    separator(m.help, "N14");
    m.makerPage = entry(m.help, "H2", QStringLiteral("作者のページ(&H)"), images[12]);
    m.mailMaker = entry(m.help, "M4", QStringLiteral("作者へメール(&M)"), images[13]);
    return m;
}
