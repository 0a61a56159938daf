/*
 * Runs poppler's command-line tools as child processes. pdftotext -bbox emits XHTML with page and
 * word elements, whose point coordinates are read and converted to millimetres. pdftoppm draws one
 * page to a PNG in a temporary folder, which is loaded before the folder is removed. Failures come
 * back as an Error text or a null image rather than as test assertions.
 */
#include "PdfText.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

TPdfText ReadPdfText(const QString& AFileName)
{
    TPdfText result;
    QProcess process;
    // "-" sends the output to standard output, so no file is written.
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), AFileName, QStringLiteral("-") });
    // Not finishing within two minutes, a crash, or a nonzero exit code all count as failure.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.Error = QStringLiteral("pdftotext failed: %1 %2")
                           .arg(process.errorString(), QString::fromLocal8Bit(process.readAllStandardError()));
        return result;
    }
    // A point is 1/72 inch: an A4 width of 595.28 pt becomes 210 mm.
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
            // Words come inside their page element, so the last page read is the word's page.
            word.Page = int(result.Pages.size()) - 1;
            const QPointF topLeft(number("xMin"), number("yMin"));
            const QPointF bottomRight(number("xMax"), number("yMax"));
            word.Box = QRectF(topLeft, bottomRight);
            // Reads up to the word's end tag, so the loop goes on after it.
            word.Text = xml.readElementText();
            result.Words.push_back(word);
        }
    }
    // Pages and Words keep whatever was read before the error.
    if (xml.hasError())
        result.Error = QStringLiteral("pdftotext gave unreadable output: %1").arg(xml.errorString());
    return result;
}

QImage RenderPdfPage(const QString& AFileName, int APage, int ADpi)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return QImage();
    // With -singlefile, pdftoppm adds only ".png" to this prefix, with no page number.
    const QString prefix = folder.filePath(QStringLiteral("page"));
    QProcess process;
    // -f and -l are counted from 1, so APage 0 asks for page 1 as both first and last.
    process.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(ADpi), QStringLiteral("-f"), QString::number(APage + 1),
            QStringLiteral("-l"), QString::number(APage + 1), QStringLiteral("-singlefile"), QStringLiteral("-gray"),
            QStringLiteral("-png"), AFileName, prefix });
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QImage();
    // Loaded now, before the folder and the file are deleted on return.
    return QImage(prefix + QStringLiteral(".png"));
}
