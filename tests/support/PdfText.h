#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// What poppler, a reader that shares no code with ours, finds in a PDF file we wrote.

// A word as poppler's pdftotext reads it from a PDF, in millimetres from the top left.
struct TPdfWord
{
    int Page = 0; // from 0
    QString Text;
    QRectF Box;
};

struct TPdfText
{
    QString Error; // empty when pdftotext ran and its output was read
    std::vector<QSizeF> Pages; // millimetres
    std::vector<TPdfWord> Words;
};

TPdfText ReadPdfText(const QString& AFileName);

// APage (from 0) of a PDF drawn by poppler's pdftoppm at ADpi, in grey; null on failure.
QImage RenderPdfPage(const QString& AFileName, int APage, int ADpi);
