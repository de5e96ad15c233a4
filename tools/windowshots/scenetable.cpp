#include "scenes.h"

#include <algorithm>
#include <cstdio>

namespace {
// Filled by the static registrations of the scene files, before main runs.
std::vector<Scene> &table()
{
    static std::vector<Scene> scenes;
    return scenes;
}
} // namespace

namespace WindowShots {

bool registerScene(Scene scene)
{
    if (findScene(scene.name)) {
        std::fprintf(stderr, "windowshots: scene %s registered twice, the second is dropped\n",
                     qPrintable(scene.name));
        return false;
    }
    table().push_back(std::move(scene));
    return true;
}

std::vector<Scene> scenes()
{
    std::vector<Scene> sorted = table();
    std::sort(sorted.begin(), sorted.end(), [](const Scene &a, const Scene &b) { return a.name < b.name; });
    return sorted;
}

const Scene *findScene(const QString &name)
{
    for (const Scene &scene : table())
        if (scene.name == name)
            return &scene;
    return nullptr;
}

} // namespace WindowShots
