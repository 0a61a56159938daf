/*
 * Keyword list editor on the shared lookup dialog, adding only the reopen and a save step. The
 * base collects the identifiers of removed, previously saved keywords in FRemovedIds and calls
 * SaveFurther inside its save transaction.
 */
#include "collection/FormVeloraListKeywords.h"

#include "collection/ListEditorRules.h"
#include "data/DataModuleVeloraList.h"
#include "platform/db/DataSet.h"
#include "platform/db/FbConnection.h"

TfrmVeloraListKeywords::TfrmVeloraListKeywords(TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList, QWidget* AOwner)
    : TfrmVeloraListLookup(ADMVelora, ADMVeloraList, ADMVeloraList->tabKeywords,
        QStringLiteral("frmVeloraListKeywords"), QStringLiteral("Keywords"), QStringLiteral("Keyword to Add"), AOwner)
{ }

void TfrmVeloraListKeywords::ReopenList()
{
    FDMVeloraList->SetDataSetKeywords(true);
}

// Runs one delete per removed identifier in the caller's transaction, so a failure rolls back
// together with the list changes.
void TfrmVeloraListKeywords::SaveFurther(TFbTransaction& ATransaction)
{
    // A removed keyword leaves no link behind that would point at nothing.
    for (qint64 id : FRemovedIds)
        FList->Connection()->Execute(DeleteKeywordLinksSql(), { id }, &ATransaction);
}
