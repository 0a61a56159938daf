#pragma once

#include "platform/db/DataSet.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

// The picture file APath as a record stores it: a JPEG picture, shrunk to the stored size.
// Raises EInvalidGraphic with a message for the user when the file cannot be read, holds
// no JPEG picture or does not decode.
QByteArray ReadJpegPictureFile(const QString& APath);

// Where "Move Picture ..." sends the current further picture.
enum TPictureMove : int { pmFirst, pmUp, pmDown, pmLast };

// The position the picture at APos (1 to ACount) moves to: a position from 1 to ACount,
// 0 when the move does nothing, -1 when the picture changes places with the main picture
// (first or up from position 1).
int PictureMoveTarget(TPictureMove AMove, int APos, int ACount);

// A record's pictures as the record editor keeps them until its save: the main picture
// (the record's IMAGE) and the further pictures, the rows of a list over STM_IMAGE (ID,
// COL_ID, POS, IMAGE, PRIMAR) in POS order. Nothing here writes to the database; the
// changes stay in the record's edit and the list's cached updates.
//
// Every change starts from a snapshot of the main picture and of the list (rows in
// position order) and gives the positions 1, 2, ... anew from it, so they stay dense and
// unique whatever the stored ones were. A change that fails part way puts the snapshot
// back, the old main picture first, and raises again: no picture is lost and no row is
// left half moved. A row is only ever deleted as the last step of a change.
//
// Ownership: owns nothing; both datasets must outlive it. User-interface thread only.
class TRecordPictureList
{
public:
    TRecordPictureList(TDataSet* ARecord, TDataSet* AList);

    bool HasMain() const;
    // Bookmarks of the further pictures by position.
    QList<TBookmark> Order() const;

    // AJpeg becomes the main picture; an old main picture becomes further picture 1.
    void AddMain(const QByteArray& AJpeg);
    // AJpeg becomes the last further picture.
    void Append(const QByteArray& AJpeg);
    // The main picture goes; further picture 1 takes its place.
    void RemoveMain();
    // The current further picture goes; false when the list has none.
    bool RemoveCurrent();
    // Moves the current further picture; false when the move does nothing. Afterwards the
    // moved picture is the list's current row (or, after a swap, further picture 1).
    bool MoveCurrent(TPictureMove AMove);

private:
    struct TRowCopy
    {
        TBookmark Mark = 0;
        QVariant Pos;
        QVariant Image;
    };
    struct TSnapshot
    {
        QVariant Main;
        QList<TRowCopy> Rows;
        // The further pictures' rows in their order.
        QList<TBookmark> Order() const;
    };
    QList<TBookmark> Marks() const;
    TSnapshot Take() const;
    void Restore(const TSnapshot& ASnapshot);
    // Runs AChange; on failure restores ASnapshot and raises again.
    template <typename F> void Guard(const TSnapshot& ASnapshot, F AChange);

    void EditRecord();
    void SetMain(const QVariant& AImage);
    // Inserts a row holding AImage (position set by Renumber).
    TBookmark InsertRow(const QVariant& AImage);
    // The current further picture, its pending edit posted; false when there is none.
    bool TakeCurrent(TBookmark& ACurrent);
    // Makes AMark the list's current row; raises when the row is gone.
    void GotoRow(TBookmark AMark);
    void SetRow(TBookmark AMark, const QString& AField, const QVariant& AValue);
    // Further picture 1 (the first of AOrder, taken from it) becomes the main picture and
    // its row goes; the rest of AOrder is renumbered.
    void PromoteFirst(const TSnapshot& ASnapshot, QList<TBookmark>& AOrder);
    // POS 1, 2, ... in the order of AOrder, each row posted only when it changes.
    void Renumber(const QList<TBookmark>& AOrder);

    TDataSet* FRecord;
    TDataSet* FList;
};
