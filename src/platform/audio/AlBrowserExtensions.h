#pragma once
// The OpenAL extensions the output uses, as the browser's OpenAL (on Web Audio) offers them: it
// pauses and resumes a device through functions it hands out by name, and it has no loopback
// device, so asking for one fails as it does on a desktop OpenAL without that extension.
#include <AL/al.h>
#include <AL/alc.h>

#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_SHORT_SOFT 0x1402
#define ALC_MONO_SOFT 0x1500
#define ALC_STEREO_SOFT 0x1501

inline void alcDevicePauseSOFT(ALCdevice* device) {
    using Fn = void (*)(ALCdevice*);
    static Fn fn = reinterpret_cast<Fn>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
    if (fn) fn(device);
}
inline void alcDeviceResumeSOFT(ALCdevice* device) {
    using Fn = void (*)(ALCdevice*);
    static Fn fn = reinterpret_cast<Fn>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    if (fn) fn(device);
}
inline ALCdevice* alcLoopbackOpenDeviceSOFT(const ALCchar*) { return nullptr; }
inline ALCboolean alcIsRenderFormatSupportedSOFT(ALCdevice*, ALCsizei, ALCenum, ALCenum) { return ALC_FALSE; }
inline void alcRenderSamplesSOFT(ALCdevice*, ALCvoid*, ALCsizei) {}
