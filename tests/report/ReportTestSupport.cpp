#include "ReportTestSupport.h"

#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

std::vector<TPlacedText> PlacedTexts(const TPreparedReport& AReport)
{
    std::vector<TPlacedText> result;
    for (int page = 0; page < AReport.PageCount(); ++page)
        for (const TReportItem& item : AReport.Pages[size_t(page)].Items) {
            if (item.Kind != TReportObjectKind::Text)
                continue;
            QStringList lines;
            for (const TReportTextLine& line : item.Lines)
                lines << line.Text;
            result.push_back({ page, lines.join(QLatin1Char(' ')), item.Rect });
        }
    return result;
}

std::vector<TPlacedText> PlacedTextsStartingWith(const TPreparedReport& AReport, const QString& APrefix)
{
    std::vector<TPlacedText> result;
    for (TPlacedText& text : PlacedTexts(AReport))
        if (text.Text.startsWith(APrefix))
            result.push_back(std::move(text));
    std::stable_sort(result.begin(), result.end(), [](const TPlacedText& ALeft, const TPlacedText& ARight) {
        return ALeft.Page != ARight.Page ? ALeft.Page < ARight.Page : ALeft.Rect.top() < ARight.Rect.top();
    });
    return result;
}

TPdfText ReadPdfText(const QString& AFileName)
{
    TPdfText result;
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), AFileName, QStringLiteral("-") });
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.Error = QStringLiteral("pdftotext failed: %1 %2")
                           .arg(process.errorString(), QString::fromLocal8Bit(process.readAllStandardError()));
        return result;
    }
    constexpr qreal mmPerPoint = 25.4 / 72;
    QXmlStreamReader xml(process.readAllStandardOutput());
    auto number
        = [&](const char* AName) { return xml.attributes().value(QLatin1String(AName)).toDouble() * mmPerPoint; };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            result.Pages.emplace_back(number("width"), number("height"));
        } else if (xml.name() == QLatin1String("word")) {
            TPdfWord word;
            word.Page = int(result.Pages.size()) - 1;
            const QPointF topLeft(number("xMin"), number("yMin"));
            const QPointF bottomRight(number("xMax"), number("yMax"));
            word.Box = QRectF(topLeft, bottomRight);
            word.Text = xml.readElementText();
            result.Words.push_back(word);
        }
    }
    if (xml.hasError())
        result.Error = QStringLiteral("pdftotext gave unreadable output: %1").arg(xml.errorString());
    return result;
}
