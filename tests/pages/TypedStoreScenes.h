#pragma once
// The sets under which the typed-store tests look for the fields the user can type into:
// every fixture of the kit, and the few states no fixture holds.

#include <functional>
#include <string>
#include <vector>

#include "PageTestKit.h"

namespace typedstore {

struct Scene {
    std::string name;
    std::string fixture;
    std::function<void()> setup;  // after the fixture, before the load
};

inline std::vector<Scene> Scenes() {
    std::vector<Scene> scenes;
    for (const std::string& name : pagekit::FixtureNames()) scenes.push_back({name, name, nullptr});
    // User-defined run times of the proportional travel ("Sonstiges").
    scenes.push_back({"user run times", "io-advanced-3.16-ae2-process", [] {
                          g_ParameterSet.byControlMode = 10;
                          g_ParameterSet.bKeepOutputSetting = 0;  // a write asks nothing
                          g_ParameterSet.bOfs611Unset = 0;
                          g_ParameterSet.wOfs611[2] = 300;
                          g_ParameterSet.wOfs611[3] = 400;
                      }});
    return scenes;
}

inline void Apply(CParDoc& doc, const Scene& scene) {
    pagekit::ApplyFixture(doc, scene.fixture);
    if (scene.setup) scene.setup();
}

}  // namespace typedstore
