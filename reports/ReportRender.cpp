// Report::render: the bands become lines, the lines are laid out in pages (a first pass that
// counts them, so each page can say "Página N de M"), then each page is painted.

#include "platform/data/Abort.h"
#include "reports/Report.h"
#include "reports/ReportText.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <memory>

namespace reports {

namespace {

// One printed row of the report body. All kinds take the same line height, which lets pagination
// count lines without measuring their text.
struct Line {
    enum class Kind { Strong, Total, Detail };
    Kind kind = Kind::Strong;
    QString text;         ///< every kind but Detail
    QStringList cells;    ///< Detail
    int keepWithNext = 0; ///< lines after this one that must stand on the same page
    bool spaceBefore = false;
};

// The values a band line can name: parameters, the fields of one row, sums over a run of rows.
class Scope {
public:
    Scope(const ReportDefinition& definition, const QMap<QString, QVariant>& values,
          const ReportRows& rows)
        : definition_(definition), values_(values), rows_(rows)
    {}

    // `row` is the row whose fields can be named, or -1 for none. `first` and `end` bound the rows
    // that sums run over, with `end` excluded: 2 and 5 add rows 2, 3 and 4.
    void setRows(int row, int first, int end)
    {
        row_ = row;
        first_ = first;
        end_ = end;
    }
    void setGroupCount(int count) { groups_ = count; }

    QString expand(const QString& line) const
    {
        return expandTemplate(
            line, [this](const QString& kind, const QString& name) { return lookup(kind, name); });
    }

    // The order decides which value wins when names clash: a parameter hides a column of the same
    // name, and a column named COUNT hides the group count while a row is current. A kind other
    // than `sum` is ignored and the name is looked up as a plain one. Names arrive in upper case
    // from expandTemplate, so the keys of `formats` are matched in that case.
    QString lookup(const QString& kind, const QString& name) const
    {
        const QString format = definition_.formats.value(name);
        if (kind == QLatin1String("sum")) {
            double sum = 0;
            // A null or a text that is no number converts to 0 and so adds nothing.
            for (int r = first_; r < end_; ++r)
                sum += rows_.value(r, name).toDouble();
            return formatValue(sum, format);
        }
        if (values_.contains(name)) {
            const QString text = formatValue(values_.value(name), format);
            const ReportParameter* parameter = definition_.parameter(name);
            // The blank caption is applied after formatting, so a null and an empty text both show
            // it; an undeclared parameter stays blank.
            return text.isEmpty() && parameter ? parameter->whenBlank : text;
        }
        // Without a current row, as in the summary, a plain field name falls through and ends up
        // blank.
        if (row_ >= 0 && rows_.columnOf.contains(name))
            return formatValue(rows_.value(row_, name), format);
        if (name == QLatin1String("COUNT"))
            return QString::number(groups_);
        return {};
    }

private:
    const ReportDefinition& definition_;
    const QMap<QString, QVariant>& values_;
    const ReportRows& rows_;
    int row_ = -1, first_ = 0, end_ = 0, groups_ = 0;
};

// Turns the rows into one flat list: for each group its header, details and footer, then the
// summary. With no rows there are no groups, but the summary lines are still produced.
QList<Line> bandLines(const ReportDefinition& d, const QMap<QString, QVariant>& values,
                      const ReportRows& rows)
{
    Scope scope(d, values, rows);
    QList<Line> lines;
    lines.reserve(rows.rows.size() + 8);

    // Looked up once per column here, because the detail loop would otherwise repeat the map
    // search for each cell.
    QStringList formats;
    for (const ReportColumn& column : d.columns)
        formats.append(d.formats.value(column.field));
    int groups = 0;
    const int count = int(rows.rows.size());
    for (int first = 0; first < count;) {
        int end = first + 1;
        const QVariant key = rows.value(first, d.groupField);
        // Only neighbouring rows are compared, so the query has to deliver the rows ordered by the
        // group field. Keys A, A, B, A give three groups: rows 0-1, row 2 and row 3.
        while (!d.groupField.isEmpty() && end < count && rows.value(end, d.groupField) == key)
            ++end;
        // Without a group field all the rows form a single group, and the header and footer bands
        // appear once.
        if (d.groupField.isEmpty())
            end = count;
        ++groups;
        // Header and footer are both expanded with the group's first row as current, so a plain
        // field in the footer shows that row's value, while sums cover the whole group.
        scope.setRows(first, first, end);
        for (qsizetype i = 0; i < d.groupHeader.size(); ++i) {
            Line header{Line::Kind::Strong, scope.expand(d.groupHeader[i])};
            // Counts the header lines still to come plus the first detail. A two-line header gets
            // 2 and 1, so a header never ends a page with its details starting on the next.
            header.keepWithNext = int(d.groupHeader.size() - i);
            header.spaceBefore = i == 0;
            lines.append(std::move(header));
        }
        for (int r = first; r < end; ++r) {
            Line detail{Line::Kind::Detail};
            detail.cells.reserve(d.columns.size());
            for (qsizetype c = 0; c < d.columns.size(); ++c)
                detail.cells.append(formatValue(rows.value(r, d.columns[c].field), formats[c]));
            lines.append(std::move(detail));
        }
        for (const QString& text : d.groupFooter)
            lines.append({Line::Kind::Total, scope.expand(text)});
        first = end;
    }
    // The summary has no current row and its sums run over all the rows, not just those of the
    // last group.
    scope.setRows(-1, 0, count);
    scope.setGroupCount(groups);
    for (qsizetype i = 0; i < d.summary.size(); ++i) {
        Line summary{Line::Kind::Strong, scope.expand(d.summary[i])};
        // Keeps the summary together: three lines get 2, 1 and 0, the last having nothing after
        // it.
        summary.keepWithNext = int(d.summary.size() - 1 - i);
        summary.spaceBefore = i == 0;
        lines.append(std::move(summary));
    }
    return lines;
}

// Measures the fonts on the target device and uses those sizes both to split lines into pages and
// to paint them. The height reserved by paginate must cover what paintPage draws, so a change of
// spacing in one needs the same change in the other. It keeps a reference to the definition, which
// must outlive it.
class PageLayout {
public:
    PageLayout(const ReportDefinition& d, QPagedPaintDevice& device) : d_(d)
    {
        font_ = QFont(d.fontFamily);
        font_.setPointSizeF(d.fontPointSize);
        strong_ = font_;
        strong_.setBold(true);
        title_ = strong_;
        title_.setPointSizeF(d.fontPointSize * 1.5);
        metrics_ = std::make_unique<QFontMetricsF>(font_, &device);
        strongMetrics_ = std::make_unique<QFontMetricsF>(strong_, &device);
        lineHeight_ = metrics_->height() * 1.2;
        titleHeight_ = QFontMetricsF(title_, &device).height() * 1.3;
        // Column widths are in millimetres: at 300 dots per inch this gives about 11.8, so a 20 mm
        // column is about 236 dots wide.
        dotsPerMm_ = device.logicalDpiX() / 25.4;
        area_ = d.pageLayout.paintRectPixels(device.logicalDpiX());
        // The painter's origin already lies inside the margins, so only the size of the area is
        // used; keeping its offset would apply the margins twice.
        area_.moveTo(0, 0);
        // Matches the steps of paintPage: the title, the header lines, a quarter line before the
        // rule and one and a quarter for the column heads. At least one header line is counted
        // because the page number stands on it.
        headerHeight_ =
            titleHeight_ + lineHeight_ * (std::max<qsizetype>(d.pageHeader.size(), 1) + 1.5);
    }

    /// The lines of each page (indexes into `lines`); the first page also holds the
    /// parameter band.
    QList<QList<int>> paginate(const QList<Line>& lines) const
    {
        // Starts with one page, so a report without lines still prints its headings and
        // parameters.
        QList<QList<int>> pages(1);
        const double body = area_.height() - headerHeight_;
        double used = parameterHeight();
        for (int i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            const double gap = line.spaceBefore && used > 0 ? lineHeight_ * 0.5 : 0;
            // The room asked for includes the lines that must follow. With a body of 10 lines, 8.5
            // used, a half-line gap and one line to keep, 2.5 are needed; 11 exceeds 10, so the
            // line opens a new page.
            const double needed = gap + lineHeight_ * (1 + line.keepWithNext);
            // An empty page takes the line even if its kept group is taller than the body;
            // breaking there would only leave a blank page.
            if (used > 0 && used + needed > body) {
                pages.append(QList<int>());
                used = 0;
            }
            // After a break `used` is 0 and the gap is dropped, as paintPage draws none above a
            // page's first line.
            used += (used > 0 ? gap : 0) + lineHeight_;
            pages.last().append(i);
        }
        return pages;
    }

    // The half line is the two quarter-line spaces that paintPage puts around the band; they are
    // there even when the band is empty.
    double parameterHeight() const { return lineHeight_ * (d_.parameterBand.size() + 0.5); }

    /// `parameters` goes on the first page only, between the page header and the column heads.
    void paintPage(QPainter& painter, const QList<Line>& lines, const QList<int>& page, int number,
                   int count, const QStringList& header, const QStringList& parameters,
                   const QString& emitted) const
    {
        const double width = area_.width();
        double y = 0;
        painter.setFont(font_);
        painter.drawText(QRectF(0, y, width, titleHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                         d_.code);
        painter.drawText(QRectF(0, y, width, titleHeight_), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Emissão: %1").arg(emitted));
        painter.setFont(title_);
        painter.drawText(QRectF(0, y, width, titleHeight_), Qt::AlignHCenter | Qt::AlignVCenter,
                         d_.title);
        y += titleHeight_;
        painter.setFont(font_);
        // Runs at least once, so the page number is printed even when the definition has no page
        // header.
        for (qsizetype i = 0; i < std::max<qsizetype>(header.size(), 1); ++i) {
            if (i < header.size())
                painter.drawText(QRectF(0, y, width, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                                 header[i]);
            if (i == 0)
                painter.drawText(QRectF(0, y, width, lineHeight_),
                                 Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("Página %1 de %2").arg(number).arg(count));
            y += lineHeight_;
        }
        y += lineHeight_ * 0.25;
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        // The steps in this block add up to parameterHeight(), which paginate reserves on the
        // first page.
        if (number == 1) {
            y += lineHeight_ * 0.25;
            for (const QString& text : parameters) {
                painter.drawText(QRectF(0, y, width, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                                 text);
                y += lineHeight_;
            }
            y += lineHeight_ * 0.25;
            painter.drawLine(QPointF(0, y), QPointF(width, y));
        }
        painter.setFont(strong_);
        paintCells(painter, y, columnCaptions(), *strongMetrics_);
        y += lineHeight_ * 1.25;
        painter.drawLine(QPointF(0, y), QPointF(width, y));

        bool first = true;
        for (int index : page) {
            const Line& line = lines[index];
            if (line.spaceBefore && !first)
                y += lineHeight_ * 0.5;
            first = false;
            switch (line.kind) {
            case Line::Kind::Detail:
                painter.setFont(font_);
                paintCells(painter, y, line.cells, *metrics_);
                break;
            case Line::Kind::Total:
                painter.setFont(strong_);
                painter.drawText(QRectF(0, y, width, lineHeight_),
                                 Qt::AlignRight | Qt::AlignVCenter, line.text);
                break;
            case Line::Kind::Strong:
                painter.setFont(strong_);
                // A text wider than the page is cut with an ellipsis, using the metrics of the
                // bold font just set.
                painter.drawText(
                    QRectF(0, y, width, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                    painter.fontMetrics().elidedText(line.text, Qt::ElideRight, int(width)));
                break;
            }
            y += lineHeight_;
        }
    }

private:
    QStringList columnCaptions() const
    {
        QStringList captions;
        for (const ReportColumn& column : d_.columns)
            captions.append(column.caption);
        return captions;
    }

    // drawn at a point, measured once: a text laid out in a rectangle costs several times more
    void paintCells(QPainter& painter, double y, const QStringList& cells,
                    const QFontMetricsF& metrics) const
    {
        const double pad = dotsPerMm_ * 0.8;
        // Text drawn at a point sits on its baseline, so the font height is centred in the line by
        // hand. With a line of 12, a height of 10 and an ascent of 8, the baseline lies 9 below
        // the top.
        const double baseline = y + (lineHeight_ - metrics.height()) / 2 + metrics.ascent();
        double x = 0;
        for (qsizetype c = 0; c < d_.columns.size() && c < cells.size(); ++c) {
            const double w = d_.columns[c].widthMm * dotsPerMm_;
            const double room = w - 2 * pad;
            QString shown = cells[c];
            double advance = metrics.horizontalAdvance(shown);
            if (advance > room) {
                shown = metrics.elidedText(shown, Qt::ElideRight, room);
                // Measured again after the cut, since the alignment below needs the width of the
                // text really drawn.
                advance = metrics.horizontalAdvance(shown);
            }
            double left = x + pad;
            // In a column 100 wide with padding 5, a text of 60 starts at 35 and ends at 95,
            // leaving the padding free on the right.
            if (d_.columns[c].alignment & Qt::AlignRight)
                left += room - advance;
            else if (d_.columns[c].alignment & Qt::AlignHCenter)
                left += (room - advance) / 2;
            painter.drawText(QPointF(left, baseline), shown);
            x += w;
        }
    }

    const ReportDefinition& d_;
    QFont font_, strong_, title_;
    std::unique_ptr<QFontMetricsF> metrics_, strongMetrics_; ///< of font_ and strong_ on the device
    double lineHeight_ = 0, titleHeight_ = 0, headerHeight_ = 0, dotsPerMm_ = 0;
    QRectF area_;
};

} // namespace

int Report::render(QPagedPaintDevice& device) const
{
    // Set before PageLayout measures the device and before the painter begins, so that the
    // measuring and the first page use the definition's paper and margins.
    device.setPageLayout(definition_.pageLayout);
    const QList<Line> lines = bandLines(definition_, values_, rows_);
    const PageLayout layout(definition_, device);
    const QList<QList<int>> pages = layout.paginate(lines);

    Scope scope(definition_, values_, rows_);
    // Page header and parameter band may name fields, which are read from the first row if there
    // is one. The range for sums is empty here, so a sum in these bands gives zero. Both are
    // expanded once, which makes the header the same on all pages.
    scope.setRows(rows_.rows.isEmpty() ? -1 : 0, 0, 0);
    QStringList header, parameters;
    for (const QString& text : definition_.pageHeader)
        header.append(scope.expand(text));
    for (const QString& text : definition_.parameterBand)
        parameters.append(scope.expand(text));
    const QString emitted = emitted_.toString(QStringLiteral("dd/MM/yyyy HH:mm"));

    QPainter painter;
    // Fails, for example, when the output file cannot be opened for writing.
    if (!painter.begin(&device))
        throw platform::Error(
            QStringLiteral("O relatório %1 não pôde ser gerado no destino escolhido.")
                .arg(definition_.code));
    for (int p = 0; p < pages.size(); ++p) {
        // The painter begins on an open first page, so a new one is asked for only between pages;
        // otherwise the report would start with a blank sheet.
        if (p > 0)
            device.newPage();
        layout.paintPage(painter, lines, pages[p], p + 1, int(pages.size()), header, parameters,
                         emitted);
    }
    painter.end();
    return int(pages.size());
}

} // namespace reports
