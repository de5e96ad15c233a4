#pragma once
// The scenes of windowshots: each drives the real main window into one state
// that the tool then grabs. A scene file registers its scenes with
// WINDOWSHOTS_SCENE; every scenes_*.cpp of this folder is built into the
// tool, so a new file needs no other change.
//
//   WINDOWSHOTS_SCENE("screen-4-ng", 4, "four cameras, NG on every second one")
//   {
//       showResults(scene, {true, false, true, false});
//   }
//
// The window is built before the set-up runs, with the cameras streaming;
// after the set-up the window runs for scene.settleMs, scene.beforeGrab runs
// and the screen (or scene.crop of the window) is saved.
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class MoJuWizard;
class SysParam;

struct SceneContext
{
    SceneContext(MoJuWizard &w, int lang) : window(w), language(lang) {}

    MoJuWizard &window;
    // 0 Simplified Chinese, 1 English.
    int language;
    // The part of the window to save; empty: the whole screen.
    QRect crop;
    // Runs right before the grab, after the window has settled (for a state
    // that a timer would otherwise change, like the alarm blink phase).
    std::function<void()> beforeGrab;
    // How long the window runs between the set-up and the grab.
    int settleMs = 1500;
};

struct Scene
{
    QString name;
    int cameras = 1;
    QString description;
    std::function<void(SceneContext &)> setUp;
    // Settings written into the factory PARAM.db before the window starts
    // (the language is written by the tool); null: the factory settings.
    std::function<void(SysParam &)> settings;
};

namespace WindowShots {
bool registerScene(Scene scene);
// In name order.
std::vector<Scene> scenes();
const Scene *findScene(const QString &name);
} // namespace WindowShots

#define WINDOWSHOTS_CONCAT_INNER(a, b) a##b
#define WINDOWSHOTS_CONCAT(a, b) WINDOWSHOTS_CONCAT_INNER(a, b)

// Registers the function body that follows as a scene with the factory
// settings.
#define WINDOWSHOTS_SCENE(name, cameras, description)                                                           \
    WINDOWSHOTS_SCENE_WITH_SETTINGS(name, cameras, description, nullptr)

// Same, with a function void(SysParam &) that changes the settings first.
#define WINDOWSHOTS_SCENE_WITH_SETTINGS(name, cameras, description, settings)                                   \
    static void WINDOWSHOTS_CONCAT(windowshotsScene_, __LINE__)(SceneContext & scene);                           \
    static const bool WINDOWSHOTS_CONCAT(windowshotsRegistered_, __LINE__) = WindowShots::registerScene(          \
        Scene{QStringLiteral(name), cameras, QStringLiteral(description),                                       \
              &WINDOWSHOTS_CONCAT(windowshotsScene_, __LINE__), settings});                                     \
    static void WINDOWSHOTS_CONCAT(windowshotsScene_, __LINE__)(SceneContext & scene)
