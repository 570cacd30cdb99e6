#pragma once
// A small embedded database of keyed records, kept in a folder of its own. The game keeps one
// result record per level in it; records are rows of named integer or text fields.
//
// Table and column names must match [A-Za-z_][A-Za-z0-9_]* (at most 64 characters, not starting
// with "sqlite_"): they become part of the backend's statements and can never be bound as values,
// so anything else is refused. Field values are always passed as values, never as statement text.
//
// Every write that answers true is durable when it returns. Every operation reports failure by
// its result (false or nullopt) and one log line; none of them throws.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pv {

enum class DbType { Int, Text };

using DbValue = std::variant<std::int64_t, std::string>;

inline DbType DbTypeOf(const DbValue& value) {
    return std::holds_alternative<std::int64_t>(value) ? DbType::Int : DbType::Text;
}

struct DbColumn {
    std::string Name;
    DbType Type = DbType::Int;

    friend bool operator==(const DbColumn& a, const DbColumn& b) {
        return a.Name == b.Name && a.Type == b.Type;
    }
};

struct DbTableSchema {
    std::string Name;
    std::vector<DbColumn> Columns; // in the order records are answered
    std::string PrimaryKey;        // the name of one of Columns

    const DbColumn* FindColumn(std::string_view name) const {
        for (const auto& column : Columns)
            if (column.Name == name) return &column;
        return nullptr;
    }
};

struct DbField {
    std::string Name;
    DbValue Value;

    friend bool operator==(const DbField& a, const DbField& b) {
        return a.Name == b.Name && a.Value == b.Value;
    }
};

// One row: fields by name. Records answered by SelectAll carry every column in the table's order.
struct DbRecord {
    std::vector<DbField> Fields;

    const DbValue* Find(std::string_view name) const {
        for (const auto& field : Fields)
            if (field.Name == name) return &field.Value;
        return nullptr;
    }
    std::int64_t GetInt(std::string_view name, std::int64_t defaultValue = 0) const {
        const DbValue* value = Find(name);
        const auto* number = value ? std::get_if<std::int64_t>(value) : nullptr;
        return number ? *number : defaultValue;
    }
    std::string GetText(std::string_view name, std::string_view defaultValue = {}) const {
        const DbValue* value = Find(name);
        const auto* text = value ? std::get_if<std::string>(value) : nullptr;
        return text ? *text : std::string(defaultValue);
    }
    // Replaces the field of that name, or appends it.
    DbRecord& Set(std::string_view name, DbValue value) {
        for (auto& field : Fields)
            if (field.Name == name) {
                field.Value = std::move(value);
                return *this;
            }
        Fields.push_back({std::string(name), std::move(value)});
        return *this;
    }

    friend bool operator==(const DbRecord& a, const DbRecord& b) { return a.Fields == b.Fields; }
};

class ObjectDatabase {
public:
    virtual ~ObjectDatabase() = default;

    // Opens database `number` (0 or more) in `folder`, creating the folder with its parents when
    // missing. An open database is closed first.
    virtual bool Open(const std::filesystem::path& folder, int number = 1) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Creates the table when it does not exist. An existing table is accepted when it has the same
    // primary key and its columns are the declared ones or a leading part of them; the missing ones
    // are added, with 0 or "" in the records already stored. Any other difference is refused.
    virtual bool DeclareTable(const DbTableSchema& schema) = 0;

    // The record must name the primary key; columns it leaves out start at 0 or "". Refused when a
    // record with that key exists, or when a field is not a column or has the column's other type.
    virtual bool Insert(std::string_view table, const DbRecord& record) = 0;
    // Changes the fields the record names in the stored record with the same key; answers false
    // when there is no such record.
    virtual bool Update(std::string_view table, const DbRecord& record) = 0;
    virtual std::optional<std::int64_t> CountByKey(std::string_view table, const DbValue& key) = 0;
    // Every record, oldest insertion first.
    virtual std::optional<std::vector<DbRecord>> SelectAll(std::string_view table) = 0;
    // Answers true when the table is gone afterwards, also when it never existed.
    virtual bool DropTable(std::string_view table) = 0;

    // Deletes the files of database `number` in `folder` (closing it first when it is the open
    // one) and nothing else.
    virtual bool DeleteDatabase(const std::filesystem::path& folder, int number) = 0;
    // Deletes everything inside `folder`, recursively; the folder itself stays. A link inside is
    // removed, never followed; a folder that is itself a link is refused.
    virtual bool DeleteFolderContents(const std::filesystem::path& folder) = 0;
};

// Whether `name` may be used as a table or column name (see the top of this file).
inline bool IsValidDbName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isLetter(name[0])) return false;
    for (char c : name)
        if (!isLetter(c) && !isDigit(c)) return false;
    // SQLite keeps its own tables under this prefix, compared without regard to case.
    constexpr std::string_view reserved = "sqlite_";
    if (name.size() >= reserved.size()) {
        bool same = true;
        for (std::size_t i = 0; i < reserved.size(); ++i) {
            char c = name[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = same && c == reserved[i];
        }
        if (same) return false;
    }
    return true;
}

// Why a schema cannot be declared, or empty when it can.
inline std::string DbSchemaProblem(const DbTableSchema& schema) {
    if (!IsValidDbName(schema.Name)) return "invalid table name";
    if (schema.Columns.empty()) return "no columns";
    for (std::size_t i = 0; i < schema.Columns.size(); ++i) {
        if (!IsValidDbName(schema.Columns[i].Name)) return "invalid column name";
        for (std::size_t j = 0; j < i; ++j)
            if (schema.Columns[j].Name == schema.Columns[i].Name)
                return "column " + schema.Columns[i].Name + " appears twice";
    }
    if (!schema.FindColumn(schema.PrimaryKey)) return "primary key is not a column";
    return {};
}

// Whether a table stored as `existing` may be used as `declared` (see DeclareTable).
inline bool DbSchemaExtends(const DbTableSchema& existing, const DbTableSchema& declared) {
    if (existing.PrimaryKey != declared.PrimaryKey) return false;
    if (existing.Columns.size() > declared.Columns.size()) return false;
    for (std::size_t i = 0; i < existing.Columns.size(); ++i)
        if (!(existing.Columns[i] == declared.Columns[i])) return false;
    return true;
}

// Why `record` cannot be written to a table of `schema`, or empty when it can.
inline std::string DbRecordProblem(const DbTableSchema& schema, const DbRecord& record) {
    if (!record.Find(schema.PrimaryKey)) return "record has no primary key field";
    for (std::size_t i = 0; i < record.Fields.size(); ++i) {
        const DbField& field = record.Fields[i];
        const DbColumn* column = schema.FindColumn(field.Name);
        if (!column) return "field " + field.Name + " is not a column";
        if (column->Type != DbTypeOf(field.Value)) return "field " + field.Name + " has the wrong type";
        for (std::size_t j = 0; j < i; ++j)
            if (record.Fields[j].Name == field.Name) return "field " + field.Name + " appears twice";
    }
    return {};
}

} // namespace pv
