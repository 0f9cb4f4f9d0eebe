#include "platform/resources/TemplateReader.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/BehaviourRegistry.h"
#include "platform/core/CompilerQuirks.h"
#include "platform/core/JsonFieldReader.h"
#include "platform/core/Layers.h"
#include "platform/core/Lifecycle.h"
#include "platform/core/SceneObject.h"
#include "platform/resources/Resources.h"

namespace platform {

using nlohmann::ordered_json;

namespace {

// Field values waiting for ApplyFields. Both pointers are borrowed, one from the tree and one from
// the JSON, so the two must outlive the queue.
struct PendingFields {
    Behaviour* behaviour;
    const ordered_json* data;
    std::string place;
    // Keys Build has handled itself, which the reader is told to pass over.
    std::set<std::string> ignored;
};

}  // namespace

class TemplateReader::Builder {
public:
    Builder(const ordered_json& data, const std::string& file) : _data(&data), _file(file) {}

    // One object of the file, without the objects under "children": those go on the work list,
    // each to be built and added below it in the file's order.
    std::unique_ptr<SceneObject> BuildOne(const ordered_json& j, const std::string& parentPath, int depth) {
        if (!j.is_object()) return Fail(parentPath, "expected an object");
        if (depth > TemplateReader::kMaxDepth)
            return Fail(parentPath, "children nested deeper than " + std::to_string(TemplateReader::kMaxDepth));
        std::string name;
        if (auto n = j.find("name"); n != j.end()) {
            if (!n->is_string()) return Fail(parentPath, "\"name\" must be a string");
            name = n->get<std::string>();
        }
        std::unique_ptr<SceneObject> o;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) return Fail(parentPath, "\"template\" must be a resource path");
            std::string why;
            SceneObject* src = Resources::LoadTemplate(t->get<std::string>(), &why);
            if (!src) return Fail(parentPath, "template \"" + t->get<std::string>() + "\" could not be loaded: " + why);
            o = CopyDetached(*src, nullptr);
            _copiedFrom[o.get()] = t->get<std::string>();
            if (name.empty()) name = o->Name();
        } else {
            if (name.empty()) return Fail(parentPath, "object without a name");
            o = SceneObject::CreateDetached(name);
        }
        o->SetName(name);
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        static const std::set<std::string> known{"name", "tag", "layer", "active", "position", "rotation", "scale",
                                                 "behaviours", "children", "template", "set"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) return Fail(path, "unknown key \"" + it.key() + "\"");
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) return Fail(path, "\"tag\" must be a string");
            o->SetTag(it->get<std::string>());
        }
        if (auto it = j.find("layer"); it != j.end()) {
            int index = -1;
            if (it->is_string()) o->SetLayer(Layers::Index(it->get<std::string>()));
            else if (JsonFieldReader::ParseInt(*it, index) && index >= 0 && index < Layers::kMax) o->SetLayer(index);
            else return Fail(path, "\"layer\" must be a layer name");
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) return Fail(path, "\"active\" must be true or false");
            o->Internal_SetActiveRaw(it->get<bool>());
        }
        if (auto it = j.find("position"); it != j.end()) {
            Vec3 p;
            if (!JsonFieldReader::ParseVec3(*it, p)) return Fail(path, "\"position\" must be [x, y, z]");
            o->SetLocalPosition(p);
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            Vec3 r;
            if (it->is_number()) {
                if (!JsonFieldReader::ParseFloat(*it, r.z)) return Fail(path, "\"rotation\": number out of range");
            } else if (!JsonFieldReader::ParseVec3(*it, r)) return Fail(path, "\"rotation\" must be [x, y, z] in degrees");
            o->SetLocalRotation(Quat::Euler(r.x, r.y, r.z));
        }
        if (auto it = j.find("scale"); it != j.end()) {
            Vec3 s;
            if (it->is_number()) {
                float f = 0;
                if (!JsonFieldReader::ParseFloat(*it, f)) return Fail(path, "\"scale\": number out of range");
                s = Vec3::One() * f;
            } else if (!JsonFieldReader::ParseVec3(*it, s)) return Fail(path, "\"scale\" must be [x, y, z] or a number");
            o->SetLocalScale(s);
        }
        if (auto it = j.find("behaviours"); it != j.end()) {
            if (!it->is_array()) return Fail(path, "\"behaviours\" must be an array");
            for (auto& b : *it) {
                if (!b.is_object() || !b.contains("type") || !b["type"].is_string())
                    return Fail(path, "a behaviour needs a \"type\"");
                std::string type = b["type"].get<std::string>();
                std::unique_ptr<Behaviour> beh = BehaviourRegistry::Create(type);
                if (!beh) return Fail(path, "unknown behaviour type \"" + type + "\"");
                if (auto e = b.find("enabled"); e != b.end()) {
                    if (!e->is_boolean()) return Fail(path, type + ": \"enabled\" must be true or false");
                    beh->Internal_SetEnabledRaw(e->get<bool>());
                }
                Behaviour& attached = o->Attach(std::move(beh), false);
                _fields.push_back({&attached, &b, _file + ": " + path + ": " + type, {"type", "enabled"}});
            }
        }
        if (auto it = j.find("set"); it != j.end()) {
            if (!it->is_object()) return Fail(path, "\"set\" must be an object");
            for (auto s = it->begin(); s != it->end(); ++s) {
                std::string key = s.key(), sub, type = key;
                if (auto colon = key.find(':'); colon != std::string::npos) {
                    sub = key.substr(0, colon);
                    type = key.substr(colon + 1);
                }
                SceneObject* target = sub.empty() ? o.get() : o->FindPath(sub);
                if (!target) return Fail(path, "\"set\": no object \"" + sub + "\" in the copy");
                Behaviour* found = nullptr;
                for (auto& b : target->Behaviours())
                    if (BehaviourRegistry::NameOf(*b) == type) {
                        found = b.get();
                        break;
                    }
                if (!found) return Fail(path, "\"set\": no behaviour \"" + type + "\" on " + target->Name());
                if (!s.value().is_object()) return Fail(path, "\"set\": \"" + key + "\" must be an object of fields");
                _fields.push_back({found, &s.value(), _file + ": " + path + ": " + key, {}});
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) return Fail(path, "\"children\" must be an array");
            // Last first, so the first child is the next one built (the order a recursive walk
            // takes: the same objects, fields and first error).
            for (auto c = it->rbegin(); c != it->rend(); ++c) _work.push_back({&*c, o.get(), path, depth + 1});
        }
        return o;
    }

    // Builds the next object of the work list (the root first); false where it failed.
    bool BuildNext() {
        if (!_rootStarted) {
            _rootStarted = true;
            _root = BuildOne(*_data, "", 0);
            return _root != nullptr;
        }
        Pending next = _work.back();
        _work.pop_back();
        std::unique_ptr<SceneObject> child = BuildOne(*next.data, next.parentPath, next.depth);
        if (!child) {
            _work.clear();
            _root.reset();
            return false;
        }
        next.parent->Internal_AddChild(std::move(child));
        return true;
    }

    bool Built() const { return _rootStarted && _work.empty(); }

    // Reads the fields of the next behaviour in the file's order, once the tree is built (their
    // references name objects anywhere in it).
    bool ApplyNextFields(SceneObject& root) {
        auto resolve = [this, &root](const ordered_json& ref, std::string& err) -> SceneObject* {
            if (ref.is_string()) {
                std::string p = ref.get<std::string>();
                if (!p.empty() && p[0] == '/') p = p.substr(1);
                // Paths start at the root object; its own name may be given or left out.
                SceneObject* o = nullptr;
                if (p.empty() || p == ".") o = &root;
                else if (p == root.Name()) o = &root;
                else if (p.rfind(root.Name() + "/", 0) == 0) o = root.FindPath(p.substr(root.Name().size() + 1));
                if (!o) o = root.FindPath(p);
                if (!o) err = "no object at path \"" + ref.get<std::string>() + "\"";
                // An object copied from a template (or inside one) is described by that template.
                for (const SceneObject* a = o; a; a = a->Parent())
                    if (auto from = _copiedFrom.find(a); from != _copiedFrom.end()) {
                        // GCC 12 at -O2 and above reports an overlap inside std::string's insert for this
                        // concatenation that cannot happen (-Wrestrict, a known false alarm of that release).
                        CASHFALL_RESTRICT_FALSE_ALARM_BEGIN
                        err = "\"" + ref.get<std::string>() + "\", from " + Template(from->second);
                        CASHFALL_RESTRICT_FALSE_ALARM_END
                        break;
                    }
                return o;
            }
            if (ref.is_object() && ref.contains("template") && ref["template"].is_string()) {
                std::string why;
                const std::string path = ref["template"].get<std::string>();
                SceneObject* t = Resources::LoadTemplate(path, &why);
                err = t ? Template(path) : "template \"" + path + "\" could not be loaded: " + why;
                return t;
            }
            err = "a reference is an object path or {\"template\": path}";
            return nullptr;
        };
        const PendingFields& p = _fields[_fieldsDone++];
        JsonFieldReader reader(*p.data, p.place, resolve, p.ignored);
        p.behaviour->Fields(reader);
        if (!reader.Finish()) {
            _error = reader.Error();
            return false;
        }
        return true;
    }

    bool FieldsLeft() const { return _fieldsDone < _fields.size(); }

    // Loads the next template the next behaviour's fields name ({"template": path} anywhere in
    // them) that is not loaded yet; false once none is left. A field can name many (a list of
    // levels, each a file with templates of its own): loaded one a step, they keep each step
    // short. One that cannot be loaded is reported when the fields are read.
    bool LoadNextTemplate() {
        if (_templatesOf != _fieldsDone) {
            _templatesOf = _fieldsDone;
            _templates.clear();
            TemplatesNamed(*_fields[_fieldsDone].data, _templates);
        }
        while (!_templates.empty() && Resources::TemplateLoaded(_templates.back())) _templates.pop_back();
        if (_templates.empty()) return false;
        std::string why;
        Resources::LoadTemplate(_templates.back(), &why);
        _templates.pop_back();
        return true;
    }

    std::unique_ptr<SceneObject> Fail(const std::string& path, const std::string& what) {
        // The first error is kept, as it is the closest to the cause.
        if (_error.empty()) _error = _file + ": " + (path.empty() ? std::string("(root)") : path) + ": " + what;
        return nullptr;
    }

    std::string _error;
    std::unique_ptr<SceneObject> _root;

private:
    // Named last first, so that popping them loads them in the file's order.
    static void TemplatesNamed(const ordered_json& j, std::vector<std::string>& out) {
        if (j.is_object()) {
            if (auto t = j.find("template"); t != j.end() && t->is_string()) {
                out.insert(out.begin(), t->get<std::string>());
                return;
            }
            for (const auto& v : j) TemplatesNamed(v, out);
        } else if (j.is_array()) {
            for (const auto& v : j) TemplatesNamed(v, out);
        }
    }

    struct Pending {
        const ordered_json* data;
        SceneObject* parent;
        std::string parentPath;
        int depth;
    };

    // "the template "templates/Box" (<assets>/templates/Box.json)", for messages.
    static std::string Template(const std::string& path) {
        return "the template \"" + path + "\" (" + (Resources::Root() / (path + ".json")).string() + ")";
    }

    const ordered_json* _data;
    std::string _file;
    bool _rootStarted = false;
    std::vector<Pending> _work;
    std::vector<PendingFields> _fields;
    size_t _fieldsDone = 0;
    size_t _templatesOf = SIZE_MAX;
    std::vector<std::string> _templates;
    // Objects of this tree copied from a template, with the template's resource path.
    std::map<const SceneObject*, std::string> _copiedFrom;
};

namespace {

// The first refusal of a behaviour's own check in the tree, named by file and object path.
std::string CheckBehaviours(const SceneObject& o, const std::string& file, const std::string& path) {
    for (const auto& b : o.Behaviours())
        if (std::string why = b->CheckTemplate(); !why.empty()) return file + ": " + path + ": " + why;
    for (const auto& child : o.Children())
        if (std::string why = CheckBehaviours(*child, file, path + "/" + child->Name()); !why.empty()) return why;
    return {};
}

}  // namespace

TemplateReader::TemplateReader(const ordered_json& data, std::string file)
    : _file(std::move(file)), _builder(std::make_unique<Builder>(data, _file)) {}

TemplateReader::~TemplateReader() = default;

bool TemplateReader::Step(std::chrono::steady_clock::duration budget) {
    if (_done) return true;
    Builder& b = *_builder;
    const auto start = std::chrono::steady_clock::now();
    // At least one object or behaviour a call, so a budget of nothing still gets through.
    do {
        if (!b.Built()) {
            if (!b.BuildNext()) return Finish();
        } else if (b.FieldsLeft()) {
            if (b.LoadNextTemplate()) continue;
            if (!b.ApplyNextFields(*b._root)) {
                b._root.reset();
                return Finish();
            }
        } else {
            if (std::string refused = CheckBehaviours(*b._root, _file, b._root->Name()); !refused.empty()) {
                b._error = refused;
                b._root.reset();
            }
            return Finish();
        }
    } while (std::chrono::steady_clock::now() - start < budget);
    return false;
}

bool TemplateReader::Finish() {
    _done = true;
    return true;
}

std::unique_ptr<SceneObject> TemplateReader::Take(std::string& error) {
    while (!Step(std::chrono::steady_clock::duration::max())) {
    }
    if (!_builder->_root) error = _builder->_error;
    return std::move(_builder->_root);
}

std::unique_ptr<SceneObject> TemplateReader::Read(const ordered_json& data, const std::string& file, std::string& error) {
    return TemplateReader(data, file).Take(error);
}

}  // namespace platform
