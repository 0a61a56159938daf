#pragma once

#include "collection/FormVeloraListLookup.h"

// "Keywords": the keyword list editor. Removing a keyword that records use also removes
// those records' links to it, in the same save.
class TfrmVeloraListKeywords : public TfrmVeloraListLookup
{
    Q_OBJECT
public:
    TfrmVeloraListKeywords(TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList, QWidget* AOwner = nullptr);

protected:
    void ReopenList() override;
    void SaveFurther(TFbTransaction& ATransaction) override;
};
