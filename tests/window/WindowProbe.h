#pragma once

#include "Dataset.h"
#include "LookupComboBox.h"
#include "TfrmRelHorario.h"

#include <QCheckBox>
#include <QStringList>
#include <QtTest>
#include <memory>

// Drives a main window over a fixture database the way a user would, and reads its state.
class WindowProbe {
public:
    explicit WindowProbe(const QString& connectionString)
        : window(std::make_unique<TfrmRelHorario>(
            [connectionString] { return ProgramConnection(connectionString, variableSettingPlace()); }))
    {
    }

    template <class T = QWidget>
    T* control(const QString& name) const
    {
        T* c = window->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    LookupComboBox* combo(const QString& name) const { return control<LookupComboBox>(name); }
    QCheckBox* box(const QString& name) const { return control<QCheckBox>(name); }
    Dataset& dataset(const QString& name) const
    {
        Dataset* d = window->session().findDataset(name);
        if (!d)
            qFatal("no dataset %s", qPrintable(name));
        return *d;
    }

    // The user chooses an entry from a combo's drop-down, which then closes.
    void choose(const QString& comboName, const QString& key) const
    {
        LookupComboBox* c = combo(comboName);
        c->setKeyValue(key);
        emit c->clicked();
        emit c->closeUp();
    }
    // The drop-down opened and dismissed without a choice.
    void dismiss(const QString& comboName) const { emit combo(comboName)->closeUp(); }

    // One text per row of a dataset: the given fields joined by "|".
    QStringList rows(const QString& datasetName, const QStringList& fields) const
    {
        Dataset& d = dataset(datasetName);
        QStringList out;
        if (!d.isOpen())
            return out;
        for (int r = 0; r < d.rowCount(); ++r) {
            QStringList cells;
            for (const QString& f : fields)
                cells << d.text(r, d.fieldByName(f).index());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // The key field of the list's current row, empty without one.
    QString currentKey(const QString& datasetName, const QString& field) const
    {
        Dataset& d = dataset(datasetName);
        return d.isOpen() && d.recNo() >= 0 ? d.fieldByName(field).asString() : QString();
    }

    std::unique_ptr<TfrmRelHorario> window;
};
