// Draws the program's icon from one list of shapes into
// src/resources/quillbar.svg and the PNG sizes beside it, so the vector and
// the pictures never drift apart. Run it by hand after changing a shape:
//   g++ -std=c++20 -fPIC render-icon.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/render-icon
//   /tmp/render-icon ../../src/resources
#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>

namespace {

struct Shape
{
    const char *path; // absolute M, L, C and Z only, in a 32 by 32 box
    const char *fill; // "none" or #rrggbb
    const char *stroke;
    double strokeWidth;
};

// A blue bar with a white quill writing on it.
const Shape shapes[] = {
    // the bar, in the docked bar's blue
    {"M 2 22 L 30 22 L 30 30 L 2 30 Z", "#0000ff", "#000080", 1.0},
    {"M 12 26 L 27 26", "none", "#8080ff", 1.0},
    // the vane of the feather
    {"M 11.5 18.5 C 11 11 19 3.5 29.5 1.5 C 27.5 8 23 14.5 14 20 Z", "#ffffff", "#303030", 1.0},
    // the barbs on its upper side
    {"M 16.5 13 L 13.5 11.5", "none", "#9a9a9a", 0.8},
    {"M 20 9.5 L 17.5 7.2", "none", "#9a9a9a", 0.8},
    {"M 23.5 6.5 L 22 4.2", "none", "#9a9a9a", 0.8},
    // the shaft
    {"M 8 23 L 28 3", "none", "#404040", 1.2},
    // the nib, touching the bar
    {"M 5.5 25 L 7.5 19.5 L 10.5 22.5 Z", "#202020", "#202020", 0.6},
};

QPainterPath toPath(const QString &text)
{
    QPainterPath path;
    const QStringList t = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    auto num = [&](qsizetype i) {
        return t.at(i).toDouble();
    };
    for (qsizetype i = 0; i < t.size();) {
        const QString op = t.at(i++);
        if (op == QLatin1String("M")) {
            path.moveTo(num(i), num(i + 1));
            i += 2;
        } else if (op == QLatin1String("L")) {
            path.lineTo(num(i), num(i + 1));
            i += 2;
        } else if (op == QLatin1String("C")) {
            path.cubicTo(num(i), num(i + 1), num(i + 2), num(i + 3), num(i + 4), num(i + 5));
            i += 6;
        } else if (op == QLatin1String("Z")) {
            path.closeSubpath();
        } else {
            qFatal("unknown path command %s", qPrintable(op));
        }
    }
    return path;
}

void draw(QPainter &p)
{
    for (const Shape &s : shapes) {
        const QString fill = QString::fromLatin1(s.fill);
        p.setBrush(fill == QLatin1String("none") ? QBrush(Qt::NoBrush) : QBrush(QColor(fill)));
        QPen pen{QColor(QString::fromLatin1(s.stroke))};
        pen.setWidthF(s.strokeWidth);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(toPath(QString::fromLatin1(s.path)));
    }
}

bool writeSvg(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&f);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    for (const Shape &s : shapes)
        out << "  <path d=\"" << s.path << "\" fill=\"" << s.fill << "\" stroke=\"" << s.stroke
            << "\" stroke-width=\"" << s.strokeWidth
            << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    out << "</svg>\n";
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (!writeSvg(dir + QStringLiteral("/quillbar.svg")))
        return 1;
    for (int size : {32, 48, 64, 128}) {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        p.end();
        if (!image.save(dir + QStringLiteral("/quillbar-%1.png").arg(size)))
            return 1;
    }
    return 0;
}
