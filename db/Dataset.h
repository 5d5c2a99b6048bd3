#pragma once

#include "Backend.h"
#include "Error.h"
#include "Field.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Connection;
class DatasetObserver;
enum class DatasetEvent;

// A query dataset: statement lines, named integer parameters, declared or result
// fields, and every row of the result held in memory.
class Dataset {
    // Cell offsets are 32-bit: fetch() refuses a result of more than 4 GiB of text.
    struct Cell {
        std::uint32_t offset = 0;
        std::int32_t length = -1;  // -1: null
    };

public:
    Dataset(QString name, Connection* connection);
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;
    ~Dataset();

    const QString& name() const { return name_; }

    // Statement. Changing it closes the dataset.
    void clearSql();
    void addSql(const QString& line);
    void setSql(const QStringList& lines);
    const QStringList& sql() const { return lines_; }
    QString sqlText() const;  // lines joined with CR LF

    // Parameters: the names the statement text holds. A value holds while the name stays.
    QStringList paramNames() const { return paramNames_; }
    void setParam(const QString& name, std::int64_t value);
    void setParamNull(const QString& name);
    std::optional<std::int64_t> param(const QString& name) const;
    // The type a parameter travels as: Integer (the default), SmallInt, or Word for a byte.
    // Opening refuses a value outside it before anything is sent.
    void declareParam(const QString& name, FieldType type);

    // Fields. Declared fields exist even while the dataset is closed.
    void declareFields(const std::vector<FieldDef>& defs);
    bool hasDeclaredFields() const { return declared_; }
    int fieldCount() const { return int(fields_.size()); }
    Field& field(int index) { return fields_[size_t(index)]; }
    const Field& field(int index) const { return fields_[size_t(index)]; }
    Field* findField(const QString& name);
    Field& fieldByName(const QString& name);  // throws "<name>: Field 'X' not found"

    // State.
    void open();  // fetches every row; stands on the first
    void close();
    void setActive(bool active);
    bool isOpen() const { return open_; }

    // Navigation; all but eof()/bof() and rowCount() need an open dataset.
    int recordCount() const;
    int rowCount() const { return rows_; }  // 0 while closed
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool eof() const { return !open_ || eof_; }
    bool bof() const { return !open_ || bof_; }
    int recNo() const { return current_; }  // 0-based; -1 without rows
    bool locate(const QString& fieldName, const QString& keyText);

    // Attached controls. While disabled they are told nothing; when enabled again they
    // are told once what they missed: Resynced after an open or close, Scrolled when
    // only the current row moved, nothing when it stands where it stood.
    void addObserver(DatasetObserver* observer);
    void removeObserver(DatasetObserver* observer);
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

    // Direct cell access for fast readers; row and field must be in range.
    bool isNull(int row, int field) const { return cell(row, field).length < 0; }
    std::string_view utf8(int row, int field) const
    {
        const Cell& c = cell(row, field);
        return c.length <= 0 ? std::string_view() : std::string_view(arena_.data() + c.offset, size_t(c.length));
    }
    QString text(int row, int field) const;

    // The cells of one row, for readers that take several of its fields; valid while the
    // dataset stays open. Field must be in range.
    class Row {
    public:
        bool isNull(int field) const { return cells_[size_t(field)].length < 0; }
        std::string_view utf8(int field) const
        {
            const Cell& c = cells_[size_t(field)];
            return c.length <= 0 ? std::string_view() : std::string_view(arena_ + c.offset, size_t(c.length));
        }

    private:
        friend class Dataset;
        Row(const Cell* cells, const char* arena) : cells_(cells), arena_(arena) {}
        const Cell* cells_;
        const char* arena_;
    };
    Row rowAt(int index) const { return Row(cells_.data() + size_t(index) * fields_.size(), arena_.data()); }

    // Throws "<name>: Cannot perform this operation on a closed dataset" when closed.
    void checkOpen() const;

private:
    const Cell& cell(int row, int field) const { return cells_[size_t(row) * fields_.size() + size_t(field)]; }
    void sqlChanged();
    void fetch(Cursor& cursor);
    void notify(DatasetEvent event);
    Error closedError() const;
    Error tooLarge() const;

    QString name_;
    Connection* connection_;
    QStringList lines_;
    QStringList paramNames_;
    QHash<QString, std::optional<std::int64_t>> params_;
    QHash<QString, FieldType> paramTypes_;
    std::deque<Field> fields_;
    bool declared_ = false;

    bool open_ = false;
    int rows_ = 0;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    std::vector<Cell> cells_;
    std::string arena_;

    std::vector<DatasetObserver*> observers_;
    int disabled_ = 0;
    // What the controls missed while disabled.
    int rowWhenDisabled_ = -1;
    bool missedReset_ = false;
};
