#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldVisitor.h"

namespace testsupport {

// Sets editor fields of a behaviour by name, as a data file would, for tests that build
// scenes in code (tests and benchmarks):  FieldSetter().Ref("_manager", &m).Int("_count", 3).Apply(button);
// Apply reports the names that the behaviour does not declare.
class FieldSetter : public platform::FieldVisitor {
public:
    FieldSetter& Ref(const std::string& name, platform::Tracked* target) { return _refs[name] = target, *this; }
    FieldSetter& RefList(const std::string& name, std::vector<platform::Tracked*> targets) {
        return _lists[name] = std::move(targets), *this;
    }
    FieldSetter& Int(const std::string& name, int v) { return _ints[name] = v, *this; }
    FieldSetter& Float(const std::string& name, float v) { return _floats[name] = v, *this; }
    FieldSetter& Bool(const std::string& name, bool v) { return _bools[name] = v, *this; }
    FieldSetter& String(const std::string& name, std::string v) { return _strings[name] = std::move(v), *this; }
    FieldSetter& Vec3(const std::string& name, platform::Vec3 v) { return _vec3s[name] = v, *this; }
    FieldSetter& Strings(const std::string& name, std::vector<std::string> v) { return _stringLists[name] = std::move(v), *this; }

    // Applies the values; returns the names the behaviour did not declare (empty when all matched).
    std::vector<std::string> Apply(platform::Behaviour& b) {
        _seen.clear();
        b.Fields(*this);
        std::vector<std::string> missing;
        auto check = [&](const auto& m) {
            for (auto& [k, v] : m)
                if (!_seen.count(k)) missing.push_back(k);
        };
        check(_refs), check(_lists), check(_ints), check(_floats), check(_bools), check(_strings), check(_vec3s), check(_stringLists);
        return missing;
    }

    void Visit(const char* n, int& v) override { Take(_ints, n, v); }
    void Visit(const char* n, float& v) override { Take(_floats, n, v); }
    void Visit(const char* n, bool& v) override { Take(_bools, n, v); }
    void Visit(const char* n, std::string& v) override { Take(_strings, n, v); }
    void Visit(const char*, platform::Vec2&) override {}
    void Visit(const char* n, platform::Vec3& v) override { Take(_vec3s, n, v); }
    void Visit(const char*, platform::Color&) override {}
    void Visit(const char*, std::vector<int>&) override {}
    void Visit(const char*, std::vector<float>&) override {}
    void Visit(const char* n, std::vector<std::string>& v) override { Take(_stringLists, n, v); }
    void Visit(const char*, std::vector<platform::Color>&) override {}
    void Visit(const char* n, platform::RefSlot& r) override {
        auto it = _refs.find(n);
        if (it == _refs.end()) return;
        _seen[n] = true;
        r.Set(it->second);
    }
    void Visit(const char* n, platform::RefListSlot& l) override {
        auto it = _lists.find(n);
        if (it == _lists.end()) return;
        _seen[n] = true;
        l.Resize(it->second.size());
        for (size_t i = 0; i < it->second.size(); ++i) l.Set(i, it->second[i]);
    }

private:
    template <class M, class V>
    void Take(const M& m, const char* n, V& v) {
        auto it = m.find(n);
        if (it == m.end()) return;
        _seen[n] = true;
        v = it->second;
    }
    std::map<std::string, platform::Tracked*> _refs;
    std::map<std::string, std::vector<platform::Tracked*>> _lists;
    std::map<std::string, int> _ints;
    std::map<std::string, float> _floats;
    std::map<std::string, bool> _bools;
    std::map<std::string, std::string> _strings;
    std::map<std::string, platform::Vec3> _vec3s;
    std::map<std::string, std::vector<std::string>> _stringLists;
    std::map<std::string, bool> _seen;
};

}  // namespace testsupport
