#include "mainwindow/regions/regionedits.h"

#include "detect/cameraview.h"
#include "foundation/imageconvert.h"

#include <cstdlib>

RegionEditor::RegionEditor(CameraViewState &view, DetectParam &editSet) : view(view), editSet(editSet) {}

void RegionEditor::setPosition(int detect)
{
    if (detect < 0 || detect >= kDetectPositions)
        return;
    clearSelection();
    editDetect = detect;
}

QPoint RegionEditor::clamped(QPoint p) const
{
    int x = p.x();
    int y = p.y();
    clampToMargin(&x, 1, view.imageWidth, view.imageHeight);
    clampToMargin(&y, 0, view.imageWidth, view.imageHeight);
    return QPoint(x, y);
}

ROIInterface *RegionEditor::selectedShape() const
{
    return editSet.region(editDetect, selected);
}

bool RegionEditor::hits(const ROIInterface &shape, QPoint p, int *handle) const
{
    int h = -1;
    const bool onHandle = shape.hitHandle(p, h);
    if (handle)
        *handle = onHandle ? h : -1;
    return onHandle || shape.containsPoint(p);
}

void RegionEditor::storeMask(int index)
{
    if (ROIInterface *shape = editSet.region(editDetect, index))
        view.editRegionMasks[regionSlot(editDetect, index)] = shape->mask();
}

// Moves the shape so that its bounding rectangle lies 3 pixels inside the
// image with its size kept (a move), or clips the rectangle (a handle drag).
void RegionEditor::keepInside(ROIInterface &shape, bool keepSize)
{
    QRect r = shape;
    clampRectToImage(&r, view.imageWidth, view.imageHeight, keepSize);
    if (keepSize || shape.shapeType() == kShapePolygon) {
        const QPoint delta = r.topLeft() - shape.topLeft();
        if (!delta.isNull())
            shape.moveBy(delta.x(), delta.y(), view.imageWidth, view.imageHeight);
    } else {
        static_cast<QRect &>(shape) = r;
    }
    shape.normalise();
}

void RegionEditor::setNewRegionParams(int index)
{
    const int e = editDetect;
    RegionParams p;
    if (index > 0) {
        p = {editSet.para1[e][index - 1], editSet.para2[e][index - 1], editSet.para3[e][index - 1],
             editSet.func[e][index - 1]};
    } else {
        p = RegionParamRules::firstRegion(functions, {editSet.para1[e][0], editSet.para2[e][0],
                                                      editSet.para3[e][0], editSet.func[e][0]});
    }
    editSet.para1[e][index] = p.para1;
    editSet.para2[e][index] = p.para2;
    editSet.para3[e][index] = p.para3;
    editSet.func[e][index] = p.function;
    view.regionValue[regionSlot(e, index)] = 0;
    if (e == 0)
        editSet.output[index] = 0;
}

void RegionEditor::endDrawing()
{
    polygonMode = false;
    shapeEditActive = false;
    editAction = 0;
    newShape.reset();
    drawTool = kToolNone;
    drawPoints.clear();
}

void RegionEditor::endGesture()
{
    if (editAction == 2 || editAction == 3) {
        if (ROIInterface *shape = selectedShape()) {
            shape->normalise();
            storeMask(selected);
        }
        editAction = 0;
    } else if (shapeEditActive && (editAction == 1 || editAction == 5)) {
        newShape.reset();
        editAction = 0;
        drawTool = kToolNone;
    } else if (polygonMode && editAction == 1 && freehand) {
        drawPoints.clear();
        editAction = 0;
        drawTool = kToolNone;
    }
    // A click polygon between taps stays in its drawing state.
    if (!(polygonMode && editAction == 1))
        polygonMode = false;
    shapeEditActive = false;
    buttonDown = false;
    hitHandle = -1;
}

void RegionEditor::editSetReplaced()
{
    // The old indices and shapes mean nothing in the new set: nothing is
    // stored from them.
    if (editAction == 2 || editAction == 3)
        editAction = 0;
    endGesture();
    if (!findSelectedRegion())
        selected = -1;
    previousSelected = -1;
}

EditOutcome RegionEditor::press(QPoint point)
{
    editAction = 0;
    buttonDown = true;
    const QPoint p = clamped(point);

    if (copyRequest) {
        copyRequest = false;
        pendingCopyPoint = p;
        return EditOutcome::CopyRequested;
    }

    if (drawTool != kToolNone) {
        lastPoint = currentPoint = p;
        if (drawTool == kToolPolygon) {
            editAction = 1;
            polygonMode = true;
            if (freehand) {
                // Every stroke is a polygon of its own: a stroke refused at
                // the region limit is not continued by the next one.
                drawPoints.clear();
                return EditOutcome::Repaint;
            }
            if (int(drawPoints.size()) >= kMaxPolygonVertices) {
                drawPoints.resize(kMaxPolygonPoints);
                return EditOutcome::PolygonLimit;
            }
            // The first tap of a new polygon has no first vertex to be near.
            if (drawPoints.empty() || std::abs(p.x() - drawPoints[0].x()) >= kVertexSpacing
                || std::abs(p.y() - drawPoints[0].y()) >= kVertexSpacing)
                drawPoints.push_back(p);
            return EditOutcome::Repaint;
        }
        newShape = createROI(drawTool == kToolCircle ? kShapeCircle : kShapeRectangle);
        newShape->setRect(p.x(), p.y(), 1, 1);
        dragRect = static_cast<QRect &>(*newShape);
        editAction = 5;
        shapeEditActive = true;
        return EditOutcome::Repaint;
    }

    if (findSelectedRegion()) {
        ROIInterface *shape = selectedShape();
        int handle = -1;
        if (shape && hits(*shape, p, &handle)) {
            hitHandle = handle;
            editAction = handle >= 0 ? 3 : 2;
            if (shape->shapeType() == kShapePolygon)
                polygonMode = true;
            else
                shapeEditActive = true;
            lastPoint = p;
            return EditOutcome::Repaint;
        }
        previousSelected = selected;
        selected = -1;
        lastPoint = currentPoint = p;
        if (shape)
            shape->setSelected(false);
        return EditOutcome::Repaint;
    }

    const RegionList &list = editSet.regions(editDetect);
    const int i = regionUnder(p, selected >= 0 && selected < int(list.size()) ? selected : 0);
    if (i < 0)
        return EditOutcome::Nothing;
    selected = i;
    lastClickPoint = p;
    editAction = 2;
    lastPoint = p;
    list[i]->setSelected(true);
    if (list[i]->shapeType() == kShapePolygon)
        polygonMode = true;
    else
        shapeEditActive = true;
    return EditOutcome::Repaint;
}

EditOutcome RegionEditor::move(QPoint point)
{
    const QPoint p = clamped(point);
    findSelectedRegion();
    ROIInterface *shape = selectedShape();

    if (shapeEditActive) {
        if (editAction == 1 || editAction == 5) {
            editAction = 1;
            dragRect = QRect(dragRect.topLeft(), p);
            static_cast<QRect &>(*newShape) = dragRect;
            newShape->normalise();
        } else if ((editAction == 2 || editAction == 3) && shape && shape->shapeType() == kShapePolygon) {
            // The gesture began on another shape than the one now selected.
            endGesture();
            return EditOutcome::Repaint;
        } else if (editAction == 2 && shape) {
            const QPoint delta = p - lastPoint;
            if (std::abs(delta.x()) < kMoveDeadZone && std::abs(delta.y()) < kMoveDeadZone)
                return EditOutcome::Nothing;
            currentPoint = p;
            shape->moveBy(delta.x(), delta.y(), view.imageWidth, view.imageHeight);
            keepInside(*shape, true);
            lastPoint = p;
        } else if (editAction == 3 && shape) {
            currentPoint = p;
            shape->dragHandle(hitHandle, lastPoint, p);
            keepInside(*shape, false);
            lastPoint = p;
        }
        return EditOutcome::Repaint;
    }

    if (polygonMode) {
        RePolygon *polygon = dynamic_cast<RePolygon *>(shape);
        if ((editAction == 2 || editAction == 3) && !polygon) {
            // The selected region is no polygon (any more): the gesture that
            // began on one ends here.
            endGesture();
            return EditOutcome::Repaint;
        }
        if (editAction == 2) {
            const QPoint delta = p - lastPoint;
            if (std::abs(delta.x()) < kMoveDeadZone && std::abs(delta.y()) < kMoveDeadZone)
                return EditOutcome::Nothing;
            const QRect moved = shape->translated(delta);
            if (moved.left() <= 2 || moved.top() <= 2 || moved.right() > view.imageWidth - 4
                || moved.bottom() > view.imageHeight - 4)
                return EditOutcome::Nothing;
            shape->moveBy(delta.x(), delta.y(), view.imageWidth, view.imageHeight);
            shape->normalise();
            lastPoint = p;
        } else if (editAction == 3 && buttonDown) {
            currentPoint = p;
            shape->dragHandle(hitHandle, lastPoint, p);
            // The vertex was grabbed up to 20 px away from the finger, so the
            // clamped finger alone does not keep it inside.
            if (hitHandle >= 0 && hitHandle < polygon->vertexCount())
                polygon->vertices[hitHandle] = clamped(polygon->vertices[hitHandle]);
            shape->normalise();
            lastPoint = p;
        } else if (editAction == 1 && freehand && int(drawPoints.size()) < kMaxPolygonPoints) {
            drawPoints.push_back(p);
        } else {
            // A finger moving between the taps of a click polygon changes
            // nothing: no picture is rebuilt for it.
            return EditOutcome::Nothing;
        }
        return EditOutcome::Repaint;
    }
    return EditOutcome::Nothing;
}

EditOutcome RegionEditor::release()
{
    EditOutcome outcome = EditOutcome::Repaint;
    if (shapeEditActive) {
        if (editAction == 1) {
            const QRect r = dragRect.normalized();
            if (drawTool != kToolRectangle && drawTool != kToolCircle) {
                endDrawing();
            } else if (r.width() < kMinShapeSize || r.height() < kMinShapeSize) {
                endDrawing();
            } else {
                outcome = saveNewShape();
                // Refused at the limit: the drawing stays on screen, unsaved.
                if (outcome == EditOutcome::RegionLimit)
                    editAction = 0;
            }
        } else if (editAction == 5) {
            endDrawing();
        }
        shapeEditActive = false;
    }
    if (editAction == 2 || editAction == 3) {
        if (ROIInterface *shape = selectedShape()) {
            shape->normalise();
            storeMask(selected);
        }
        polygonMode = false;
        shapeEditActive = false;
        editAction = 0;
    } else if (polygonMode && editAction == 1 && freehand) {
        if (int(drawPoints.size()) < kMinFreehandPoints) {
            endDrawing();
        } else {
            outcome = savePolygon();
            if (outcome == EditOutcome::NoArea)
                endDrawing();
        }
    }
    buttonDown = false;
    return outcome;
}
