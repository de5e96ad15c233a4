// The selection and what works on it: looking it up, the next region under
// the last tap, the panel's move and step buttons, and the pointer shape
// while no gesture runs; apart from the gestures themselves.
#include "mainwindow/regions/regionedits.h"

#include "detect/cameraview.h"

bool RegionEditor::findSelectedRegion()
{
    const RegionList &list = editSet.regions(editDetect);
    for (int i = 0; i < int(list.size()); ++i) {
        if (list[i]->isSelected()) {
            selected = i;
            return true;
        }
    }
    return false;
}

bool RegionEditor::moveRegions(int dx, int dy, bool allRegions)
{
    bool moved = false;
    for (int i = 0; i < regionTotal(); ++i) {
        if (!allRegions && i != selected)
            continue;
        ROIInterface *shape = editSet.region(editDetect, i);
        if (!shape)
            continue;
        shape->moveBy(dx, dy, view.imageWidth, view.imageHeight);
        keepInside(*shape, true);
        storeMask(i);
        moved = true;
    }
    return moved;
}

bool RegionEditor::nudgeSelected(int part, int step)
{
    ROIInterface *shape = selectedShape();
    if (!shape)
        return false;
    shape->nudge(part, step, view.imageWidth, view.imageHeight);
    shape->normalise();
    storeMask(selected);
    return true;
}

bool RegionEditor::nextRegion()
{
    const int i = regionUnder(lastClickPoint, selected >= 0 ? selected + 1 : 0);
    if (i < 0)
        return false;
    endDrawing();
    if (ROIInterface *old = selectedShape())
        old->setSelected(false);
    editSet.regions(editDetect)[size_t(i)]->setSelected(true);
    selected = i;
    return true;
}

int RegionEditor::regionUnder(QPoint p, int start) const
{
    const RegionList &list = editSet.regions(editDetect);
    const int count = int(list.size());
    for (int step = 0; step < count; ++step) {
        const int i = (start + step) % count;
        if (hits(*list[size_t(i)], p, nullptr))
            return i;
    }
    return -1;
}

void RegionEditor::clearSelection()
{
    endDrawing();
    if (ROIInterface *shape = selectedShape())
        shape->setSelected(false);
    selected = -1;
}

Qt::CursorShape RegionEditor::hoverCursor(QPoint point) const
{
    const QPoint p = clamped(point);
    if (const ROIInterface *shape = selectedShape(); shape && shape->shapeType() != kShapePolygon) {
        int handle = -1;
        if (shape->hitHandle(p, handle)) {
            switch (handle) {
            case 0:
            case 7:
                return Qt::SizeFDiagCursor;
            case 2:
            case 5:
                return Qt::SizeBDiagCursor;
            case 3:
            case 4:
                return Qt::SizeHorCursor;
            case 1:
            case 6:
                return Qt::SizeVerCursor;
            default:
                break;
            }
        }
    }
    for (const auto &shape : editSet.regions(editDetect))
        if (hits(*shape, p, nullptr))
            return Qt::SizeAllCursor;
    return Qt::ArrowCursor;
}
