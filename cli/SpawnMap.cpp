/*
 * Draws the routes of a spawn list on a square map and writes it as SVG or PNG, chosen by the
 * path's extension. Both formats share one painter class that maps world coordinates to the
 * picture and scales strokes and text from its size: grid first, then routes, then caption and
 * legend. The picture is built in memory and goes to the file only when complete, so a drawing
 * failure leaves the path untouched. Painting text needs a Qt application object, so that is set
 * up first.
 */
#include "cli/SpawnMap.h"

#include "cli/Output.h"
#include "platform/CharClass.h"
#include "platform/CodePage.h"
#include "platform/FixedText.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <vector>

namespace ulv::cli {

namespace {

constexpr int kWorld = 4096;

std::string lowerExtension(const std::string& path)
{
    std::size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "maps.v2/list" has no extension. Otherwise the dot is
    // kept, so "A.PNG" gives ".png".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return {};
    return asciiLowered(std::string_view(path).substr(dot));
}

// The same leader always gets the same colour.
QColor leaderColour(const char (&leader)[16])
{
    std::uint32_t hash = 2166136261u;
    // Going through unsigned char keeps a byte above 127 from being sign-extended, so the hash
    // does not depend on how the platform treats char. The 32-bit product wraps, which is well
    // defined for unsigned values.
    for (char c : ulv::getFixed(leader))
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return QColor::fromHsv(static_cast<int>(hash % 360), 210, 185);
}

const QColor kBackground(0xf6, 0xf3, 0xea);
const QColor kGrid(0xdd, 0xd6, 0xc4);
const QColor kInk(0x3a, 0x36, 0x30);
const QColor kDropped(0xd0, 0x10, 0x20);
const QColor kDroppedEntry(0x90, 0x90, 0x90);

// Keeps references to the painter and the options, so both must outlive it, and the painter must
// already be active when paint() is called.
class MapPainter {
public:
    MapPainter(QPainter& p, const MapOptions& o) : p_(p), o_(o)
    {
        // At size 1024 the margin is 64, the map side 896 and one unit 1 pixel; strokes and fonts
        // given in units grow with the picture.
        size_ = o.size;
        margin_ = size_ / 16.0;
        side_ = size_ - 2 * margin_;
        unit_ = size_ / 1024.0;
    }

    void paint(const SpawnEntries& entries)
    {
        p_.setRenderHint(QPainter::Antialiasing);
        p_.fillRect(QRectF(0, 0, size_, size_), kBackground);
        grid();
        int droppedEntries = 0, droppedPoints = 0, count = 0;
        for (const auto& entry : entries) {
            if (!entry.second)
                continue;
            ++count;
            route(*entry.second, droppedEntries, droppedPoints);
        }
        // Comes after the routes because they produce the two dropped counts.
        caption(count, droppedEntries, droppedPoints);
        legend();
    }

private:
    QPointF at(std::int32_t x, std::int32_t y) const
    {
        double wx = std::clamp<std::int32_t>(x, 0, kWorld), wy = std::clamp<std::int32_t>(y, 0, kWorld);
        // World y grows upwards and picture y downwards, hence the subtraction. At size 1024, (0,
        // 0) lands at (64, 960) and (4096, 4096) at (960, 64); the clamp puts points outside the
        // world on the border.
        return {margin_ + wx / kWorld * side_, size_ - margin_ - wy / kWorld * side_};
    }

    QFont font(double pixels, bool bold = false) const
    {
        // Below a unit of 0.85 the factor cancels the shrinking: 11 * unit_ at size 512 is 5.5,
        // times 1.7 gives 9.35, so 9 pixels, and smaller pictures get the same.
        QFont f("DejaVu Sans");
        // Small pictures keep their text legible rather than in proportion.
        f.setPixelSize(std::max(6, static_cast<int>(pixels * std::max(1.0, 0.85 / unit_))));
        f.setBold(bold);
        return f;
    }

    void grid()
    {
        p_.setFont(font(11 * unit_));
        QFontMetricsF metrics(p_.font());
        for (int w = 0; w <= kWorld; w += 512) {
            p_.setPen(QPen(w == 0 || w == kWorld ? kInk : kGrid, w == 0 || w == kWorld ? 1.5 * unit_ : unit_));
            p_.drawLine(at(w, 0), at(w, kWorld));
            p_.drawLine(at(0, w), at(kWorld, w));
            p_.setPen(kInk);
            QString label = QString::number(w);
            QPointF bottom = at(w, 0), left = at(0, w);
            p_.drawText(QPointF(bottom.x() - metrics.horizontalAdvance(label) / 2, bottom.y() + metrics.height()),
                        label);
            p_.drawText(QPointF(left.x() - metrics.horizontalAdvance(label) - 4 * unit_,
                                left.y() + metrics.ascent() / 2 - 1),
                        label);
        }
    }

    void cross(QPointF c, double r)
    {
        p_.setPen(QPen(kDropped, 2 * unit_));
        p_.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p_.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
    }

    void route(const Spawn& s, int& droppedEntries, int& droppedPoints)
    {
        bool passes = passesSaveTest(s);
        QColor colour = passes ? leaderColour(s.Leader) : kDroppedEntry;
        double r = 3.5 * unit_;

        // The route as the list keeps it: Start, the valid segments and Dest
        // when it is valid; the points the save leaves out are marked.
        QPolygonF line{at(s.StartX, s.StartY)};
        std::vector<QPointF> segments, dropped;
        bool destKept = false;
        // A point is marked as dropped only when the entry itself is kept; otherwise the whole
        // entry counts once.
        for (RoutePoint point : kPointsAfterStart) {
            if (isValidPoint(s, point)) {
                line << at(s.x(point), s.y(point));
                if (point == RoutePoint::Dest)
                    destKept = true;
                else
                    segments.push_back(line.back());
            } else if (passes && hasRouteData(s, point)) {
                dropped.push_back(at(s.x(point), s.y(point)));
            }
        }
        QPen pen(colour, 1.6 * unit_);
        if (!passes)
            pen.setStyle(Qt::DashLine);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.drawPolyline(line);
        p_.setBrush(kBackground);
        for (QPointF c : segments)
            p_.drawEllipse(c, r * 0.8, r * 0.8);
        p_.setBrush(colour);
        // line.back() is the destination only as long as Dest comes last in kPointsAfterStart.
        if (destKept)
            p_.drawRect(QRectF(line.back() - QPointF(r, r), QSizeF(2 * r, 2 * r)));
        // Drawn after the square, so Start stays visible when both share a place.
        p_.setPen(QPen(kInk, 0.8 * unit_));
        p_.drawEllipse(line.front(), r * 1.2, r * 1.2);
        if (!passes) {
            ++droppedEntries;
            cross(line.front(), r * 1.8);
        }
        for (QPointF c : dropped) {
            ++droppedPoints;
            cross(c, r * 1.2);
        }
        if (o_.labels) {
            p_.setPen(kInk);
            p_.setFont(font(10 * unit_));
            p_.drawText(line.front() + QPointF(r * 1.8, -r * 1.2),
                        QString::fromStdString(ulv::cp1252ToUtf8(ulv::getFixed(s.Leader))));
        }
    }

    void caption(int count, int droppedEntries, int droppedPoints)
    {
        p_.setPen(kInk);
        // arg() applies to the second string alone, so a title containing "%1" is not altered.
        QString text = QString::fromStdString(o_.title) +
                       QString(": %1 entradas, %2 descartadas ao salvar, %3 pontos de rota omitidos ao salvar")
                           .arg(count)
                           .arg(droppedEntries)
                           .arg(droppedPoints);
        // As large as fits on the one line above the map.
        for (double pixels = 15 * unit_;; pixels -= 0.5) {
            p_.setFont(font(pixels, true));
            // The floor of 6 ends the loop even when the text still does not fit; the font last
            // set is the one used.
            if (pixels <= 6 || QFontMetricsF(p_.font()).horizontalAdvance(text) <= size_ - margin_)
                break;
        }
        p_.drawText(QRectF(margin_, 0, size_ - margin_, margin_ * 0.75), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    void legend()
    {
        double r = 3.5 * unit_;
        double y = size_ - margin_ * 0.3;
        double x = margin_;
        p_.setFont(font(11 * unit_));
        QFontMetricsF metrics(p_.font());
        // Takes x by reference and moves it past the text, so each sample must be drawn at x
        // before its label is called.
        auto label = [&](const QString& text) {
            p_.setPen(kInk);
            p_.drawText(QPointF(x + 2.5 * r, y + metrics.ascent() / 2 - 1), text);
            x += 2.5 * r + metrics.horizontalAdvance(text) + 16 * unit_;
        };
        // The samples repeat the marker sizes and pens used in route(); a change there needs the
        // same one here.
        QColor sample = QColor::fromHsv(200, 210, 185);
        p_.setPen(QPen(sample, 1.6 * unit_));
        p_.drawLine(QPointF(x - 2 * r, y), QPointF(x + 1.5 * r, y));
        label("rota, na cor do Leader");
        p_.setPen(QPen(kInk, 0.8 * unit_));
        p_.setBrush(sample);
        p_.drawEllipse(QPointF(x, y), r * 1.2, r * 1.2);
        label("início");
        p_.setPen(QPen(sample, 1.6 * unit_));
        p_.setBrush(kBackground);
        p_.drawEllipse(QPointF(x, y), r * 0.8, r * 0.8);
        label("segmento");
        p_.setBrush(sample);
        p_.drawRect(QRectF(QPointF(x, y) - QPointF(r, r), QSizeF(2 * r, 2 * r)));
        label("destino");
        cross(QPointF(x, y), r * 1.2);
        label("ponto omitido ao salvar");
        QPen dashed(kDroppedEntry, 1.6 * unit_);
        dashed.setStyle(Qt::DashLine);
        p_.setPen(dashed);
        p_.drawLine(QPointF(x - 2 * r, y), QPointF(x + r, y));
        cross(QPointF(x + r, y), r * 1.2);
        label("entrada descartada ao salvar");
    }

    QPainter& p_;
    const MapOptions& o_;
    double size_, margin_, side_, unit_;
};

// Qt's notes about its surroundings (no runtime folder, and the like) mean
// nothing to whoever asked for a picture; its errors are still shown.
void qtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "ulv: %s\n", message.toLocal8Bit().constData());
}

// Painting text needs the application object; it never shows a window, so
// it needs no display either.
class OffscreenApplication {
public:
    OffscreenApplication()
    {
        // Installed first so that messages from Qt's own start-up pass through it; it stays in
        // place afterwards.
        qInstallMessageHandler(qtMessage);
        // Qt allows one application object at a time, so an existing one is reused and left alone.
        if (!QGuiApplication::instance())
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }

private:
    // Qt keeps using argc and argv for as long as the application lives. They are declared before
    // app_ so that they are destroyed after it.
    int argc_ = 3;
    char name_[4] = "ulv", option_[10] = "-platform", platform_[10] = "offscreen";
    char* argv_[4] = {name_, option_, platform_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// The generator gives the picture's size in millimetres at its resolution,
// which each viewer turns back into pixels at its own; stated in pixels, the
// picture has the size asked for everywhere.
void sizeInPixels(QByteArray& svg, int size)
{
    const QByteArray pixels = QByteArray::number(size);
    for (const char* attribute : {"<svg width=\"", "height=\""}) {
        qsizetype start = svg.indexOf(attribute);
        // The opening tag is expected near the start; a match beyond 200 bytes could belong to
        // some drawn element, so it is left alone.
        if (start < 0 || start > 200)
            continue;
        start += static_cast<qsizetype>(std::strlen(attribute));
        qsizetype end = svg.indexOf('"', start);
        if (end > start)
            svg.replace(start, end - start, pixels);
    }
}

} // namespace

// writeSpawnMap treats whatever is not ".svg" as PNG, so other extensions have to be turned away
// with this beforehand.
bool isMapPicturePath(const std::string& path)
{
    std::string ext = lowerExtension(path);
    return ext == ".png" || ext == ".svg";
}

bool writeSpawnMap(const SpawnEntries& entries, const std::string& path, const MapOptions& options,
                   std::string& error)
{
    OffscreenApplication application;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (lowerExtension(path) == ".svg") {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(options.size, options.size));
        svg.setViewBox(QRect(0, 0, options.size, options.size));
        svg.setTitle(QString::fromStdString(options.title));
        svg.setDescription("Rotas das entradas de spawn no mundo de 4096 x 4096");
        QPainter painter;
        if (!painter.begin(&svg)) {
            error = "não foi possível desenhar o SVG";
            return false;
        }
        MapPainter(painter, options).paint(entries);
        // Ending the painter makes the generator finish the document; the size can only be
        // replaced in `bytes` after that.
        painter.end();
        sizeInPixels(bytes, options.size);
    } else {
        QImage image(options.size, options.size, QImage::Format_RGB32);
        // QImage signals a failed allocation by being null. Its pixels start out undefined, which
        // does no harm because paint() fills the whole square first.
        if (image.isNull()) {
            error = "não há memória para uma figura de " + std::to_string(options.size) + " pixels";
            return false;
        }
        {
            QPainter painter(&image);
            MapPainter(painter, options).paint(entries);
        }
        if (!image.save(&buffer, "PNG")) {
            error = "não foi possível codificar o PNG";
            return false;
        }
    }
    std::string reason;
    if (!writeOutput(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), reason)) {
        error = "não foi possível gravar " + path + ": " + reason;
        return false;
    }
    return true;
}

} // namespace ulv::cli
