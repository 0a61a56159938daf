#include "collection/FormVeloraListCountry.h"

#include "collection/ListEditorRules.h"
#include "data/DataModuleVeloraList.h"
#include "framework/TesResourceString.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"
#include "platform/ui/MessageService.h"

#include <QSet>

TfrmVeloraListCountry::TfrmVeloraListCountry(TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList, QWidget* AOwner)
    : TfrmVeloraListLookup(ADMVelora, ADMVeloraList, ADMVeloraList->tabCountry, QStringLiteral("frmVeloraListCountry"),
        QStringLiteral("Country"), QStringLiteral("Country to Add"), AOwner)
{ }

void TfrmVeloraListCountry::ReopenList()
{
    FDMVeloraList->SetDataSetCountry(true);
}

bool TfrmVeloraListCountry::CanRemoveCurrent()
{
    // Records refer to their country by a foreign key: tell the user now, not at Save.
    const TField* id = FList->FieldByName(QStringLiteral("ID"));
    if (FList->UpdateStatus() == usInserted || id->IsNull())
        return true;
    if (!FList->Connection()->SelectValue(CountryInUseSql(), { id->AsVariant() }).isValid())
        return true;
    TMessageService::Information(
        TesResourceString::CountryInUse(FList->FieldByName(QStringLiteral("NAME"))->AsString()), this);
    return false;
}

void TfrmVeloraListCountry::SaveFurther(TFbTransaction& ATransaction)
{
    // Each renamed country that is still in the list passes its final name on to its
    // records, once however often it was renamed.
    QSet<QString> done;
    const TBookmark keep = FList->GetBookmark();
    for (const QString& id : slEditRecords) {
        if (done.contains(id))
            continue;
        done.insert(id);
        if (!FList->Locate(QStringLiteral("ID"), id.toLongLong()))
            continue;
        FList->Connection()->Execute(RenameCountryInRecordsSql(),
            { FList->FieldByName(QStringLiteral("NAME"))->AsString(), id.toLongLong() }, &ATransaction);
    }
    FList->GotoBookmark(keep);
}
