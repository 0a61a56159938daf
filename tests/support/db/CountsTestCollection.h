#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TFbConnection;

// Twelve records written straight into a collection file, with what the program's own
// code never writes but other tools and old versions did: keywords shared between records,
// status and keyword links entered twice, keyword links to records that are gone (keyword
// links have no foreign key), country IDs without a name and names without an ID.
//
//  record | COU_ID  | COU_NAME | keywords        | statuses
//  G1     | Germany | Germany  | Birds           | Have, Have (twice)
//  G2     | Germany | Germany  | Birds, Ships    | Have
//  G3     | Germany | Germany  | Ships           | Wish
//  G4     | Germany | Germany  | -               | -
//  G5     | Germany | NULL     | Birds           | Have
//  G6     | Germany | NULL     | -               | -
//  A1     | Austria | Austria  | Birds (twice), Trains | Wish
//  A2     | Austria | Austria  | Trains          | Have
//  N1     | NULL    | Austria  | Trains          | Wish
//  U1     | NULL    | NULL     | -               | -
//  T1, T2 | Italy   | Italy    | -               | Trade
//  F1     | France  | NULL     | -               | -
// and links of Birds and Ships to a record ID that no record has.
//
// Germany's row must count six records (a page of four cannot hold them), Birds four
// records, Birds and Ships together five, Have four.
struct TCountsTestCollection
{
    int Germany = 0, Austria = 0, Italy = 0, France = 0;
    int Birds = 0, Ships = 0, Trains = 0;
    int Have = 0, Wish = 0, Trade = 0;
    int G1 = 0, G2 = 0, G3 = 0, G4 = 0, G5 = 0, G6 = 0, A1 = 0, A2 = 0, N1 = 0, U1 = 0, T1 = 0, T2 = 0, F1 = 0;

    // Writes the records into the open collection of AConnection (an empty one).
    void Fill(TFbConnection& AConnection);
    // Then gives each of the text columns AColumns of those records the texts a collection
    // holds beside its values: empty texts, a lone blank (other tools pad with blanks),
    // missing values, and one value in two spellings:
    //   ''     G1 (Have), G3 (Wish), A2 (Have), U1 (-)
    //   ' '    G4 (-)
    //   'Red'  A1 (Wish), T1 (Trade); 'red' T2 (Trade)
    //   NULL   G2, G5 (Have), G6, F1 (-), N1 (Wish)
    void FillTexts(TFbConnection& AConnection, const QStringList& AColumns) const;
    // The records the WHERE text AWhere (empty or " WHERE ...", over STM_COLLECTION COL)
    // selects, as the engine counts them.
    static qint64 CountOf(TFbConnection& AConnection, const QString& AWhere);
};
