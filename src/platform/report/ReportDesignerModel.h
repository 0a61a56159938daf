#pragma once

#include "platform/report/ReportTemplate.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QUndoStack>

#include <functional>

// The designer's document: one template, its file and the undo stack of every change
// made to it. All edits go through the commands below, each one undo step, so the
// designer's widgets and the tests change a template the same way. Works without any
// widget.

// An object of the template: its band and its place in the band, both from 0.
struct TReportObjectRef
{
    int Band = -1;
    int Object = -1;

    bool IsValid() const { return Band >= 0 && Object >= 0; }
    bool operator==(const TReportObjectRef& AOther) const { return Band == AOther.Band && Object == AOther.Object; }
};

// Lengths in the designer snap to whole millimetres.
constexpr qreal ReportDesignerGrid = 1.0;
qreal SnapToReportGrid(qreal AValue);
QPointF SnapToReportGrid(const QPointF& APoint);
QRectF SnapToReportGrid(const QRectF& ARect);

class TReportDesignerModel : public QObject
{
    Q_OBJECT
public:
    // Where a template is written by Save: gets the file it was opened from, gives the
    // file to write. The opened file stays the default.
    using TSaveTarget = std::function<QString(const QString& AFileName)>;

    explicit TReportDesignerModel(QObject* AParent = nullptr);

    // A new template: an A4 portrait page, no bands; new texts in Arial of 10 points.
    static TReportTemplate NewTemplate();
    static TReportFont NewObjectFont();
    // A new object of a kind as the toolbox places it, its top left corner at APos.
    static TReportObject NewObject(TReportObjectKind AKind, const QPointF& APos);

    void NewReport();
    // Throws EReportError; the document stays as it was then.
    void Open(const QString& AFileName);
    void SetTemplate(const TReportTemplate& ATemplate, const QString& AFileName = QString());

    const TReportTemplate& Template() const { return FTemplate; }
    const TReportBand& Band(int ABand) const { return FTemplate.Bands.at(size_t(ABand)); }
    const TReportObject& Object(const TReportObjectRef& ARef) const;
    bool Contains(const TReportObjectRef& ARef) const;
    QString FileName() const { return FFileName; }
    bool IsModified() const { return !FUndoStack.isClean(); }
    QUndoStack* UndoStack() { return &FUndoStack; }

    void SetSaveTarget(TSaveTarget ATarget) { FSaveTarget = std::move(ATarget); }
    QString SaveTarget() const;
    // Writes to SaveTarget(); false without writing when the template has no file yet.
    // Throws EReportError when the file cannot be written; nothing is marked saved then.
    bool Save();
    void SaveAs(const QString& AFileName);

    // The commands. Indexes out of range are ignored (no undo step).
    // Placed among the bands by its kind; a group header needs its condition to be saved.
    int AddBand(TReportBandKind AKind, qreal AHeight, const QString& ACondition = QString());
    void RemoveBand(int ABand);
    void SetBandHeight(int ABand, qreal AHeight);
    // Everything of the band but its objects; changes of one named property in a row are
    // one step.
    void SetBandProperties(int ABand, const TReportBand& AProperties, const QString& AProperty = QString());
    int AddObject(int ABand, const TReportObject& AObject);
    // A text showing a field of the template's dataset, [dataset."FIELD"].
    int AddField(int ABand, const QString& AFieldName, const QPointF& APos);
    void RemoveObject(const TReportObjectRef& ARef);
    // Moves an object, into another band when AToBand differs; gives its new place.
    TReportObjectRef MoveObject(const TReportObjectRef& ARef, int AToBand, const QPointF& APos);
    void SetObjectRect(const TReportObjectRef& ARef, const QRectF& ARect);
    // Consecutive changes of one named property of one object are one step, so typing a
    // text is undone at once.
    void SetObjectProperties(
        const TReportObjectRef& ARef, const TReportObject& AObject, const QString& AProperty = QString());
    void SetPageSetup(const TReportPageSetup& APage);

signals:
    // After every change of the template: a command done, undone or redone, a file opened.
    void Changed();
    void FileNameChanged();

private:
    friend class TReportDesignerCommand;
    void Apply(const QString& AText, const TReportTemplate& AAfter, int AMergeId = -1);
    void Restore(const TReportTemplate& ATemplate);
    void SetFileName(const QString& AFileName);
    TReportObject* ObjectAt(TReportTemplate& ATemplate, const TReportObjectRef& ARef) const;

    TReportTemplate FTemplate;
    QString FFileName;
    TSaveTarget FSaveTarget;
    QUndoStack FUndoStack;
};

// A save target for templates that may come from a read-only folder: a file outside
// AFolder is saved under its own name in AFolder.
TReportDesignerModel::TSaveTarget SaveReportIntoFolder(const QString& AFolder);
