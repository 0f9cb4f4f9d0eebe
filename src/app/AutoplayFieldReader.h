#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldVisitor.h"

namespace app {

// Reads one reference field of a behaviour by its editor name: the wiring a level file sets
// (a manager's purchase buttons, a nail's unlock button, a level's ball root), so the bot and the
// recorder find what the data connects without the game exposing it.
class AutoplayFieldReader final : public platform::FieldVisitor {
public:
    template <class T>
    static T* Ref(platform::Behaviour& behaviour, const char* field) {
        AutoplayFieldReader reader(field);
        behaviour.Fields(reader);
        return dynamic_cast<T*>(reader._found);
    }

    void Visit(const char*, int&) override {}
    void Visit(const char*, float&) override {}
    void Visit(const char*, bool&) override {}
    void Visit(const char*, std::string&) override {}
    void Visit(const char*, platform::Vec2&) override {}
    void Visit(const char*, platform::Vec3&) override {}
    void Visit(const char*, platform::Color&) override {}
    void Visit(const char*, std::vector<int>&) override {}
    void Visit(const char*, std::vector<float>&) override {}
    void Visit(const char*, std::vector<std::string>&) override {}
    void Visit(const char*, std::vector<platform::Color>&) override {}
    void Visit(const char* name, platform::RefSlot& slot) override {
        if (std::string_view(name) == _wanted) _found = slot.Get();
    }
    void Visit(const char*, platform::RefListSlot&) override {}

private:
    explicit AutoplayFieldReader(const char* wanted) : _wanted(wanted) {}
    const char* _wanted;
    platform::Tracked* _found = nullptr;
};

}  // namespace app
