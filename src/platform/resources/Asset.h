#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

// Something the resource store loaded: a data file, a sound, a sprite.
class Asset {
public:
    virtual ~Asset() = default;
    // Short name of the asset's kind, as shown in load errors ("TextAsset", "AudioClip").
    virtual std::string TypeName() const = 0;
    // Frees what the asset holds (decoded samples, pixels); called by Resources::Unload.
    virtual void Release() {}
};

// A JSON data file.
class JsonAsset final : public Asset {
public:
    explicit JsonAsset(nlohmann::ordered_json d) : data(std::move(d)) {}
    std::string TypeName() const override { return "TextAsset"; }
    nlohmann::ordered_json data;
};

}  // namespace platform
