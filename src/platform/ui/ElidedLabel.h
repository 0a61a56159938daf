#pragma once

#include <QLabel>

// A label of one line (or of a few, SetLineCount) whose text never sets the width of its
// layout: its size hint is the same for every text, it takes the room the layout gives
// it, breaks the text between words onto its lines and cuts what does not fit with "…".
// text() stays the whole text.
// Its size policy keeps its room while it is hidden, so showing or hiding it moves
// nothing beside it. Plain text only.
class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* AParent = nullptr);

    // The lines the text may take; the label is as high as that many lines.
    void SetLineCount(int ALines);
    int LineCount() const { return FLineCount; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as it is drawn at the present width, its lines joined by blanks.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QRect TextArea() const;
    QStringList ShownLines() const;
    int FLineCount = 1;
};
