#pragma once
#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldVisitor.h"

namespace testsupport {

// Sets editor fields of a behaviour by name, as a data file would, for tests that build
// scenes in code (tests and benchmarks):  FieldSetter().Ref("_manager", &m).Int("_count", 3).Apply(button);
// Apply reports every value it could not set, so a check that its answer is empty holds only
// when each named field exists, has the value's type and took the value.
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

    // Applies the values; returns one line per value not set (empty when all were): a name the
    // behaviour does not declare, a field of another type, or a reference whose target is not
    // of the field's type.
    [[nodiscard]] std::vector<std::string> Apply(platform::Behaviour& b) {
        _seen.clear();
        _declared.clear();
        _problems.clear();
        b.Fields(*this);
        auto check = [&](const auto& m) {
            for (auto& [k, v] : m) {
                if (_seen.count(k)) continue;
                _problems.push_back(k + (_declared.count(k) ? ": the field has another type" : ": no such field"));
            }
        };
        check(_refs), check(_lists), check(_ints), check(_floats), check(_bools), check(_strings), check(_vec3s), check(_stringLists);
        return _problems;
    }
    // Applies the values and throws std::invalid_argument naming each value not set: for code
    // that has no test to fail, such as a benchmark's set-up.
    void Require(platform::Behaviour& b) {
        std::vector<std::string> problems = Apply(b);
        if (problems.empty()) return;
        std::string text = "FieldSetter on " + TypeName(typeid(b).name()) + ":";
        for (const std::string& p : problems) text.append(" ").append(p).append(";");
        throw std::invalid_argument(text);
    }

    void Visit(const char* n, int& v) override { Take(_ints, n, v); }
    void Visit(const char* n, std::int64_t& v) override { Take(_ints, n, v); }
    void Visit(const char* n, float& v) override { Take(_floats, n, v); }
    void Visit(const char* n, bool& v) override { Take(_bools, n, v); }
    void Visit(const char* n, std::string& v) override { Take(_strings, n, v); }
    void Visit(const char* n, platform::Vec2&) override { _declared.insert(n); }
    void Visit(const char* n, platform::Vec3& v) override { Take(_vec3s, n, v); }
    void Visit(const char* n, platform::Color&) override { _declared.insert(n); }
    void Visit(const char* n, std::vector<int>&) override { _declared.insert(n); }
    void Visit(const char* n, std::vector<std::int64_t>&) override { _declared.insert(n); }
    void Visit(const char* n, std::vector<float>&) override { _declared.insert(n); }
    void Visit(const char* n, std::vector<std::string>& v) override { Take(_stringLists, n, v); }
    void Visit(const char* n, std::vector<platform::Color>&) override { _declared.insert(n); }
    void Visit(const char* n, platform::RefSlot& r) override {
        _declared.insert(n);
        auto it = _refs.find(n);
        if (it == _refs.end()) return;
        _seen.insert(n);
        if (!r.Set(it->second)) _problems.push_back(std::string(n) + ": " + NotA(it->second, r.TypeName()));
    }
    void Visit(const char* n, platform::RefListSlot& l) override {
        _declared.insert(n);
        auto it = _lists.find(n);
        if (it == _lists.end()) return;
        _seen.insert(n);
        l.Resize(it->second.size());
        for (size_t i = 0; i < it->second.size(); ++i)
            if (!l.Set(i, it->second[i]))
                _problems.push_back(std::string(n) + "[" + std::to_string(i) + "]: " + NotA(it->second[i], l.TypeName()));
    }

private:
    template <class M, class V>
    void Take(const M& m, const char* n, V& v) {
        _declared.insert(n);
        auto it = m.find(n);
        if (it == m.end()) return;
        _seen.insert(n);
        v = it->second;
    }
    static std::string TypeName(const char* mangled) {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
        return status == 0 && plain ? plain.get() : mangled;
    }
    static std::string NotA(const platform::Tracked* target, const char* fieldType) {
        return "a " + TypeName(typeid(*target).name()) + " is not a " + TypeName(fieldType);
    }
    std::map<std::string, platform::Tracked*> _refs;
    std::map<std::string, std::vector<platform::Tracked*>> _lists;
    std::map<std::string, int> _ints;
    std::map<std::string, float> _floats;
    std::map<std::string, bool> _bools;
    std::map<std::string, std::string> _strings;
    std::map<std::string, platform::Vec3> _vec3s;
    std::map<std::string, std::vector<std::string>> _stringLists;
    std::set<std::string> _seen;
    std::set<std::string> _declared;
    std::vector<std::string> _problems;
};

}  // namespace testsupport
