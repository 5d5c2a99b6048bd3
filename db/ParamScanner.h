#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Finds the named parameters (:NAME) of a statement, outside quotes and comments.
struct ParamOccurrence {
    int offset = 0;  // of the colon
    int length = 0;  // colon included
    QString name;  // upper case
};

std::vector<ParamOccurrence> scanParams(const QString& sql);

// Distinct upper-case names in order of first appearance.
QStringList paramNames(const QString& sql);
