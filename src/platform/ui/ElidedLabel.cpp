#include "platform/ui/ElidedLabel.h"

#include "platform/ui/TextLines.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget* AParent)
    : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

void TElidedLabel::SetLineCount(int ALines)
{
    FLineCount = std::max(1, ALines);
    updateGeometry();
    update();
}

QSize TElidedLabel::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

QSize TElidedLabel::sizeHint() const
{
    // A fixed width that asks for a fair share of the row whatever the text: the layout
    // gives more or less from there, never by the text.
    const int lines = FLineCount > 1 ? FLineCount * fontMetrics().height() + 2 * margin() : 0;
    return QSize(fontMetrics().averageCharWidth() * 30, std::max(lines, QLabel::sizeHint().height()));
}

QRect TElidedLabel::TextArea() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QStringList TElidedLabel::ShownLines() const
{
    return WrappedTextLines(text(), font(), TextArea().width(), FLineCount);
}

QString TElidedLabel::ShownText() const
{
    return ShownLines().join(QLatin1Char(' '));
}

void TElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = TextArea();
    const QStringList lines = ShownLines();
    // The lines as one block, placed in the area as the alignment says.
    const int lineHeight = fontMetrics().height();
    QRect block(area.left(), area.top(), area.width(), int(lines.size()) * lineHeight);
    if (alignment() & Qt::AlignVCenter)
        block.moveTop(area.top() + (area.height() - block.height()) / 2);
    else if (alignment() & Qt::AlignBottom)
        block.moveBottom(area.bottom());
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    for (int line = 0; line < lines.size(); ++line)
        style()->drawItemText(&painter, QRect(block.left(), block.top() + line * lineHeight, block.width(), lineHeight),
            horizontal | Qt::AlignVCenter, palette(), isEnabled(), lines.at(line), foregroundRole());
}
