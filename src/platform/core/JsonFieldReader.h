#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/core/FieldVisitor.h"

namespace platform {

// Sets declared fields from one JSON object of a data file. Fields the object does not name keep
// their defaults. A value of the wrong type, or a key no field declares, is an error naming the
// place (file and object path, given by the caller) and the field; the first error is kept.
// References are JSON strings (object paths) or {"template": path}; `resolve` turns them into
// objects, and without it a reference is an error. On success `resolve` may describe in its
// second argument where the object comes from (the template file it was copied from): a message
// about the object then names that file, not only the file that refers to it.
class JsonFieldReader final : public FieldVisitor {
public:
    using Resolver = std::function<SceneObject*(const nlohmann::ordered_json& ref, std::string& error)>;

    JsonFieldReader(const nlohmann::ordered_json& data, std::string place, Resolver resolve = nullptr,
                    std::set<std::string> ignoredKeys = {});

    // After Fields() has run: checks for keys no field declared. True when everything fitted.
    bool Finish();
    const std::string& Error() const { return _error; }

    void Visit(const char* name, int& v) override;
    void Visit(const char* name, std::int64_t& v) override;
    void Visit(const char* name, float& v) override;
    void Visit(const char* name, bool& v) override;
    void Visit(const char* name, std::string& v) override;
    void Visit(const char* name, Vec2& v) override;
    void Visit(const char* name, Vec3& v) override;
    void Visit(const char* name, Color& v) override;
    void Visit(const char* name, std::vector<int>& v) override;
    void Visit(const char* name, std::vector<std::int64_t>& v) override;
    void Visit(const char* name, std::vector<float>& v) override;
    void Visit(const char* name, std::vector<std::string>& v) override;
    void Visit(const char* name, std::vector<Color>& v) override;
    void Visit(const char* name, RefSlot& v) override;
    void Visit(const char* name, RefListSlot& v) override;

    // Parsers shared with the template reader; false when `j` does not have the form. Numbers
    // must fit their type: a float is finite and within a float's range, an int within 32 bits.
    static bool ParseFloat(const nlohmann::ordered_json& j, float& out);
    static bool ParseInt(const nlohmann::ordered_json& j, int& out);
    // A 64-bit integer: any JSON integer from -2^63 to 2^63 - 1.
    static bool ParseInt64(const nlohmann::ordered_json& j, std::int64_t& out);
    static bool ParseVec2(const nlohmann::ordered_json& j, Vec2& out);
    static bool ParseVec3(const nlohmann::ordered_json& j, Vec3& out);
    static bool ParseColor(const nlohmann::ordered_json& j, Color& out);

private:
    const nlohmann::ordered_json* Take(const char* name);
    void Fail(const char* name, const std::string& what);
    SceneObject* ResolveRef(const char* name, const nlohmann::ordered_json& j, std::string& about);

    const nlohmann::ordered_json& _data;
    std::string _place;
    Resolver _resolve;
    std::set<std::string> _seen;
    std::set<std::string> _ignored;
    std::string _error;
};

// Reads a tuning record (any type with a Fields(FieldVisitor&) member) from a data file's JSON.
template <class Record>
bool ReadRecord(const nlohmann::ordered_json& data, Record& record, const std::string& file, std::string& error) {
    if (!data.is_object()) {
        error = file + ": expected a JSON object";
        return false;
    }
    JsonFieldReader reader(data, file);
    record.Fields(reader);
    if (!reader.Finish()) {
        error = reader.Error();
        return false;
    }
    return true;
}

}  // namespace platform
