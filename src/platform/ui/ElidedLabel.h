#pragma once

#include <QLabel>

// A one-line label whose text never sets the width of its layout: its size hint is the
// same for every text, it takes the room the layout gives it and cuts what does not fit
// with "…". text() stays the whole text.
// Its size policy keeps its room while it is hidden, so showing or hiding it moves
// nothing beside it. Plain text only.
class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* AParent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as it is drawn at the present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
};
