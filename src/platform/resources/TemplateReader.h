#pragma once
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

class SceneObject;

// Builds an object template from a data file's JSON. An object is
//   { "name": "Ball", "tag": "", "layer": "Ball", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (degrees) or z, "scale": [x, y, z] or s,
//     "behaviours": [ { "type": "Ball", "enabled": true, "<field>": value, ... } ],
//     "children": [ object, ... ] }
// An object may instead copy another template: { "template": "templates/nail", ... } takes that
// tree and then applies the keys given here; "set": { "Nail": {fields}, "Child/Path:Type": {fields} }
// changes fields of behaviours in the copy. References in fields are object paths relative to
// this file's root ("Field/Wall"), or { "template": "templates/ball" } for another template.
// Errors name the file, the object path and the field.
//
// Read builds the whole tree at once. A reader object builds it a part at a time, for a host that
// keeps each frame short: Step works for about `budget` (an object or a behaviour's fields at
// least) and says whether it is done; Take (once) gives the tree, finishing what is left, or null
// with the error. `data` must outlive the reader.
class TemplateReader {
public:
    // Objects nest at most this deep below the file's root.
    static constexpr int kMaxDepth = 30;
    static std::unique_ptr<SceneObject> Read(const nlohmann::ordered_json& data, const std::string& file,
                                             std::string& error);

    TemplateReader(const nlohmann::ordered_json& data, std::string file);
    ~TemplateReader();
    TemplateReader(const TemplateReader&) = delete;
    TemplateReader& operator=(const TemplateReader&) = delete;
    bool Step(std::chrono::steady_clock::duration budget);
    std::unique_ptr<SceneObject> Take(std::string& error);

private:
    class Builder;
    bool Finish();

    std::string _file;
    std::unique_ptr<Builder> _builder;
    bool _done = false;
};

}  // namespace platform
