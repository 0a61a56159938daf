#pragma once

#include "collection/FormVeloraListLookup.h"

// "Country": the country list editor. A rename also rewrites the country name that every
// record of the country keeps (COU_NAME); a country that records use cannot be removed.
class TfrmVeloraListCountry : public TfrmVeloraListLookup
{
    Q_OBJECT
public:
    TfrmVeloraListCountry(TDMVelora* ADMVelora, TDMVeloraList* ADMVeloraList, QWidget* AOwner = nullptr);

protected:
    void ReopenList() override;
    bool CanRemoveCurrent() override;
    void SaveFurther(TFbTransaction& ATransaction) override;
};
