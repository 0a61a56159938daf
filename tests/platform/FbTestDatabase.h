#pragma once

#include "platform/db/FbConnection.h"

#include <QDir>
#include <QString>

// A small database of our own: one column of every type the access layer maps,
// a foreign key, a case-insensitive name column, a generator with its key trigger.
// Every test builds it in the test's own temporary home folder.
inline QString FbTestPath(const QString& AName)
{
    return QDir::homePath() + QStringLiteral("/") + AName + QStringLiteral(".fdb");
}

inline QString FbTestScript(const QString& APath)
{
    QString quoted = APath;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(
        "-- test schema\n"
        "CREATE DATABASE '%1' USER 'sysdba' PASSWORD 'masterkey' PAGE_SIZE 16384 CHARACTER SET UTF8;\n"
        "CREATE TABLE OWNERS (ID INTEGER NOT NULL, NAME VARCHAR(100) COLLATE UNICODE_CI);\n"
        "ALTER TABLE OWNERS ADD CONSTRAINT PK_OWNERS PRIMARY KEY (ID);\n"
        "CREATE TABLE ITEMS (\n"
        "  ID INTEGER NOT NULL, SMALL_VAL SMALLINT, BIG_VAL BIGINT, FLOAT_VAL FLOAT,\n"
        "  DOUBLE_VAL DOUBLE PRECISION, PRICE NUMERIC(15,2), DAY_VAL DATE, TIME_VAL TIME,\n"
        "  STAMP_VAL TIMESTAMP, NAME VARCHAR(4000), CODE CHAR(5), NOTE BLOB SUB_TYPE TEXT,\n"
        "  IMAGE BLOB SUB_TYPE BINARY, FLAG BOOLEAN, OWNER_ID INTEGER);\n"
        "ALTER TABLE ITEMS ADD CONSTRAINT PK_ITEMS PRIMARY KEY (ID); CREATE INDEX IX_ITEMS_NAME ON ITEMS (OWNER_ID);\n"
        "CREATE GENERATOR ITEMS_ID_GEN;\n"
        "SET TERM ^ ; CREATE TRIGGER ITEMS_BI FOR ITEMS ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
        "IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(ITEMS_ID_GEN, 1); END^ SET TERM ; ^ \n"
        "INSERT INTO OWNERS (ID, NAME) VALUES (1, 'Anna');\n"
        "INSERT INTO OWNERS (ID, NAME) VALUES (2, 'bernd'); INSERT INTO OWNERS (ID, NAME) VALUES (3, 'Carla');\n"
        "ALTER TABLE ITEMS ADD CONSTRAINT FK_ITEMS_OWNER FOREIGN KEY (OWNER_ID) REFERENCES OWNERS (ID);\n")
        .arg(quoted);
}
