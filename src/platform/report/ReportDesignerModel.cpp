/*
 * Edits a report template for the designer through an undo stack. Each editing method copies the
 * current template, changes the copy and hands it to Apply, which pushes a command holding the
 * whole template before and after. Pushing runs the command's redo, which installs the copy
 * through Restore and emits Changed. Objects are addressed by band and object index, and a refused
 * or no-op edit returns without adding a step. Opening or starting a report clears the history,
 * and saving marks the current step clean.
 */
#include "platform/report/ReportDesignerModel.h"

#include "platform/report/ReportTemplateWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoCommand>

#include <cmath>

qreal SnapToReportGrid(qreal AValue)
{
    return std::round(AValue / ReportDesignerGrid) * ReportDesignerGrid;
}

QPointF SnapToReportGrid(const QPointF& APoint)
{
    return QPointF(SnapToReportGrid(APoint.x()), SnapToReportGrid(APoint.y()));
}

// Each corner snaps on its own, so the size follows from the snapped corners rather than being
// snapped itself.
QRectF SnapToReportGrid(const QRectF& ARect)
{
    return QRectF(SnapToReportGrid(ARect.topLeft()), SnapToReportGrid(ARect.bottomRight()));
}

// One change of the template. The template is small (pictures are shared, not copied),
// so each step keeps the whole template before and after it: undo and redo then give
// back exactly what was there, whatever the change touched.
class TReportDesignerCommand : public QUndoCommand
{
public:
    TReportDesignerCommand(TReportDesignerModel* AModel, const QString& AText, TReportTemplate ABefore,
        TReportTemplate AAfter, int AMergeId)
        : QUndoCommand(AText)
        , FModel(AModel)
        , FBefore(std::move(ABefore))
        , FAfter(std::move(AAfter))
        , FMergeId(AMergeId)
    { }

    void undo() override { FModel->Restore(FBefore); }
    void redo() override { FModel->Restore(FAfter); }
    // QUndoStack tries mergeWith only between commands with equal ids other than -1, so a command
    // with id -1 never merges.
    int id() const override { return FMergeId; }

    // Typing into a property box gives one step per property, not one per key.
    bool mergeWith(const QUndoCommand* AOther) override
    {
        // The text must match as well: "Change Width" and "Change Height" on one object share an
        // id yet stay separate steps.
        if (AOther->id() != id() || AOther->text() != text())
            return false;
        // Only the end state is taken over. FBefore stays from the first step, so a single undo
        // goes back before the whole run of edits.
        FAfter = static_cast<const TReportDesignerCommand*>(AOther)->FAfter;
        return true;
    }

private:
    TReportDesignerModel* FModel;
    TReportTemplate FBefore;
    TReportTemplate FAfter;
    int FMergeId;
};

TReportDesignerModel::TReportDesignerModel(QObject* AParent)
    : QObject(AParent)
    , FTemplate(NewTemplate())
{ }

TReportTemplate TReportDesignerModel::NewTemplate()
{
    TReportTemplate result;
    result.Page = TReportPageSetup(); // A4 portrait
    return result;
}

TReportFont TReportDesignerModel::NewObjectFont()
{
    TReportFont font;
    font.Family = QStringLiteral("Arial");
    font.PointSize = 10;
    return font;
}

TReportObject TReportDesignerModel::NewObject(TReportObjectKind AKind, const QPointF& APos)
{
    TReportObject object;
    object.Kind = AKind;
    object.Font = NewObjectFont();
    const QPointF at = SnapToReportGrid(APos);
    switch (AKind) {
    case TReportObjectKind::Text:
        // Each kind gets a default size at the snapped position. A line gets zero height and so
        // runs horizontally.
        object.Rect = QRectF(at, QSizeF(30, 5));
        break;
    case TReportObjectKind::Picture:
        object.Rect = QRectF(at, QSizeF(30, 30));
        break;
    case TReportObjectKind::Line:
        object.Rect = QRectF(at, QSizeF(30, 0));
        break;
    case TReportObjectKind::Rectangle:
        object.Rect = QRectF(at, QSizeF(30, 10));
        object.Frame = rfAll;
        break;
    }
    return object;
}

void TReportDesignerModel::NewReport()
{
    SetTemplate(NewTemplate());
}

void TReportDesignerModel::Open(const QString& AFileName)
{
    SetTemplate(LoadReportTemplate(AFileName), AFileName);
}

// The history is cleared first, so undo can never step back into the previous report. Listeners
// hear Changed only once the new template and file name are in place.
void TReportDesignerModel::SetTemplate(const TReportTemplate& ATemplate, const QString& AFileName)
{
    FUndoStack.clear();
    FTemplate = ATemplate;
    SetFileName(AFileName);
    emit Changed();
}

const TReportObject& TReportDesignerModel::Object(const TReportObjectRef& ARef) const
{
    return Band(ARef.Band).Objects.at(size_t(ARef.Object));
}

bool TReportDesignerModel::Contains(const TReportObjectRef& ARef) const
{
    return ARef.Band >= 0 && ARef.Band < int(FTemplate.Bands.size()) && ARef.Object >= 0
        && ARef.Object < int(Band(ARef.Band).Objects.size());
}

QString TReportDesignerModel::SaveTarget() const
{
    // Without a file name there is no target, and Save returns false so that the caller can ask
    // for a name and use SaveAs.
    if (FFileName.isEmpty())
        return QString();
    return FSaveTarget ? FSaveTarget(FFileName) : FFileName;
}

bool TReportDesignerModel::Save()
{
    const QString target = SaveTarget();
    if (target.isEmpty())
        return false;
    SaveAs(target);
    return true;
}

void TReportDesignerModel::SaveAs(const QString& AFileName)
{
    // The file is written first; if writing raises, the display name, file name and clean mark are
    // left as they were.
    SaveReportTemplate(FTemplate, AFileName);
    FTemplate.Name = ReportTemplateDisplayName(AFileName);
    SetFileName(AFileName);
    // Marks the current undo step as saved, so undoing or redoing past it makes the model modified
    // again.
    FUndoStack.setClean();
}

void TReportDesignerModel::SetFileName(const QString& AFileName)
{
    if (FFileName == AFileName)
        return;
    FFileName = AFileName;
    emit FileNameChanged();
}

void TReportDesignerModel::Apply(const QString& AText, const TReportTemplate& AAfter, int AMergeId)
{
    // QUndoStack::push runs the command's redo at once, which installs AAfter through Restore. The
    // editing methods therefore never assign FTemplate themselves.
    FUndoStack.push(new TReportDesignerCommand(this, AText, FTemplate, AAfter, AMergeId));
}

void TReportDesignerModel::Restore(const TReportTemplate& ATemplate)
{
    FTemplate = ATemplate;
    emit Changed();
}

// Indices are checked against FTemplate, so ATemplate must be a copy with the same bands and
// objects.
TReportObject* TReportDesignerModel::ObjectAt(TReportTemplate& ATemplate, const TReportObjectRef& ARef) const
{
    if (!Contains(ARef))
        return nullptr;
    return &ATemplate.Bands[size_t(ARef.Band)].Objects[size_t(ARef.Object)];
}

int TReportDesignerModel::AddBand(TReportBandKind AKind, qreal AHeight, const QString& ACondition)
{
    TReportBand band;
    band.Kind = AKind;
    band.Condition = ACondition;
    // The height is snapped, then clamped so that a negative height becomes 0.
    band.Height = std::max<qreal>(0, SnapToReportGrid(AHeight));
    // Bands stand in the order of their kinds. Groups nest in file order with their
    // footers from the innermost outwards, so a new group header goes after the others
    // and its footer before the others.
    auto& bands = FTemplate.Bands;
    int at = 0;
    for (int i = 0; i < int(bands.size()); ++i) {
        const TReportBandKind kind = bands[size_t(i)].Kind;
        // For example, with two group headers and two group footers, a new header lands after both
        // headers. A new footer lands after the last band of a lower kind, which puts it before
        // both footers.
        if (AKind == TReportBandKind::GroupFooter ? kind < AKind : kind <= AKind)
            at = i + 1;
    }
    TReportTemplate after = FTemplate;
    after.Bands.insert(after.Bands.begin() + at, band);
    Apply(tr("Add band"), after);
    // This index is valid in the template now current, since the push has already installed it.
    return at;
}

void TReportDesignerModel::RemoveBand(int ABand)
{
    if (ABand < 0 || ABand >= int(FTemplate.Bands.size()))
        return;
    TReportTemplate after = FTemplate;
    after.Bands.erase(after.Bands.begin() + ABand);
    Apply(tr("Delete band"), after);
}

void TReportDesignerModel::SetBandHeight(int ABand, qreal AHeight)
{
    if (ABand < 0 || ABand >= int(FTemplate.Bands.size()))
        return;
    TReportTemplate after = FTemplate;
    after.Bands[size_t(ABand)].Height = std::max<qreal>(0, SnapToReportGrid(AHeight));
    if (after.Bands[size_t(ABand)].Height == Band(ABand).Height)
        return;
    Apply(tr("Resize band"), after);
}

void TReportDesignerModel::SetBandProperties(int ABand, const TReportBand& AProperties, const QString& AProperty)
{
    if (ABand < 0 || ABand >= int(FTemplate.Bands.size()))
        return;
    TReportTemplate after = FTemplate;
    TReportBand& band = after.Bands[size_t(ABand)];
    band.Kind = AProperties.Kind;
    band.Height = std::max<qreal>(0, AProperties.Height);
    band.CanBreak = AProperties.CanBreak;
    band.Condition = AProperties.Condition;
    band.StartNewPage = AProperties.StartNewPage;
    // When a property name is given, repeated edits of that property on the same band merge into
    // one step; band 2 uses id 1002.
    if (AProperty.isEmpty())
        Apply(tr("Change band"), after);
    else
        Apply(tr("Change band %1").arg(AProperty), after, 1000 + ABand);
}

int TReportDesignerModel::AddObject(int ABand, const TReportObject& AObject)
{
    if (ABand < 0 || ABand >= int(FTemplate.Bands.size()))
        return -1;
    TReportTemplate after = FTemplate;
    auto& objects = after.Bands[size_t(ABand)].Objects;
    objects.push_back(AObject);
    Apply(tr("Add object"), after);
    return int(objects.size()) - 1;
}

int TReportDesignerModel::AddField(int ABand, const QString& AFieldName, const QPointF& APos)
{
    TReportObject object = NewObject(TReportObjectKind::Text, APos);
    // Builds a data field reference: dataset "Orders" and field "Total" give [Orders."Total"].
    object.Text = QStringLiteral("[%1.\"%2\"]").arg(FTemplate.DataSetName, AFieldName);
    return AddObject(ABand, object);
}

void TReportDesignerModel::RemoveObject(const TReportObjectRef& ARef)
{
    if (!Contains(ARef))
        return;
    TReportTemplate after = FTemplate;
    auto& objects = after.Bands[size_t(ARef.Band)].Objects;
    objects.erase(objects.begin() + ARef.Object);
    Apply(tr("Delete object"), after);
}

// Returns where the object is afterwards, so the caller can keep its selection. The ref comes back
// unchanged when the ref or band is invalid or nothing moves; otherwise it is the new position.
TReportObjectRef TReportDesignerModel::MoveObject(const TReportObjectRef& ARef, int AToBand, const QPointF& APos)
{
    if (!Contains(ARef) || AToBand < 0 || AToBand >= int(FTemplate.Bands.size()))
        return ARef;
    TReportTemplate after = FTemplate;
    TReportObject object = *ObjectAt(after, ARef);
    object.Rect.moveTopLeft(APos);
    // Dropping the object in the same place on the same band adds no undo step.
    if (object.Rect == Object(ARef).Rect && AToBand == ARef.Band)
        return ARef;
    TReportObjectRef result = ARef;
    if (AToBand == ARef.Band) {
        *ObjectAt(after, ARef) = object;
    } else {
        auto& from = after.Bands[size_t(ARef.Band)].Objects;
        // A move across bands appends the object to the target band, and objects after the old
        // index in the source band move down by one.
        from.erase(from.begin() + ARef.Object);
        auto& to = after.Bands[size_t(AToBand)].Objects;
        to.push_back(object);
        result = { AToBand, int(to.size()) - 1 };
    }
    Apply(tr("Move object"), after);
    return result;
}

void TReportDesignerModel::SetObjectRect(const TReportObjectRef& ARef, const QRectF& ARect)
{
    if (!Contains(ARef) || Object(ARef).Rect == ARect)
        return;
    TReportTemplate after = FTemplate;
    ObjectAt(after, ARef)->Rect = ARect;
    Apply(tr("Resize object"), after);
}

void TReportDesignerModel::SetObjectProperties(
    const TReportObjectRef& ARef, const TReportObject& AObject, const QString& AProperty)
{
    if (!Contains(ARef))
        return;
    TReportTemplate after = FTemplate;
    *ObjectAt(after, ARef) = AObject;
    // Object 3 of band 2 gets id 2000000 + 20000 + 3 = 2020003, so typing into one property of one
    // object merges into one step.
    if (AProperty.isEmpty())
        Apply(tr("Change object"), after);
    else
        Apply(tr("Change %1").arg(AProperty), after, 2000000 + ARef.Band * 10000 + ARef.Object);
}

void TReportDesignerModel::SetPageSetup(const TReportPageSetup& APage)
{
    TReportTemplate after = FTemplate;
    after.Page = APage;
    Apply(tr("Page setup"), after);
}

TReportDesignerModel::TSaveTarget SaveReportIntoFolder(const QString& AFolder)
{
    // Maps a file name into AFolder. A file already there keeps its name, while "/a/report" with
    // folder "/b" becomes "/b/report". QDir equality compares the absolute paths.
    return [AFolder](const QString& AFileName) {
        const QFileInfo file(AFileName);
        if (QDir(file.absolutePath()) == QDir(AFolder))
            return AFileName;
        return QDir(AFolder).filePath(file.fileName());
    };
}
