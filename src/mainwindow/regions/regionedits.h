#pragma once
// The gestures of region editing on one camera view, without the widget: the
// view maps its mouse events to image pixels and feeds them here; the editor
// changes the editor copy of the region set (and the view's editor masks)
// for the edited position and says what the view has to show.
//
// Every point a gesture produces stays 3 pixels inside the image. Deleting
// regions does not touch the ignore-point picture: the bounding rectangles
// of deleted regions wait here until the edit is saved, so a declined save
// leaves the ignore points as they were.
#include "detect/detectparam.h"
#include "mainwindow/regions/regionparams.h"

#include <QPoint>
#include <QRect>
#include <Qt>
#include <memory>
#include <vector>

class CameraViewState;

// The drawing tool chosen on the editor page.
enum EditTool { kToolNone = 0, kToolRectangle = 1, kToolPolygon = 2, kToolCircle = 4 };

// What the view does after a gesture step.
enum class EditOutcome {
    Nothing,       // no visible change
    Repaint,       // repaint (selection, drawing or geometry changed)
    Stored,        // a new region was stored; refresh the panel
    RegionLimit,   // the position holds 50 regions: show entry 36
    PolygonLimit,  // the click polygon reached its vertex limit: show entry 35
    CopyRequested, // ask entry 38, then call copySelectedTo with copyPoint()
    NoArea,        // the polygon encloses no area: show the drawing hint, entry 37
};

class RegionEditor
{
public:
    static constexpr int kMinShapeSize = 11;
    static constexpr int kMinPolygonPoints = 3;
    static constexpr int kMinFreehandPoints = 6;
    static constexpr int kMaxPolygonPoints = kMaxPolygonVertices - 1;
    // A click-polygon tap this close to the first vertex (in x and in y) is not added.
    static constexpr int kVertexSpacing = 10;
    // Moves smaller than this in both x and y do not move a region.
    static constexpr int kMoveDeadZone = 3;

    struct IgnoreClear
    {
        int detect = 0;
        QRect rect;
    };

    RegionEditor(CameraViewState &view, DetectParam &editSet);

    void setPosition(int detect);
    int position() const { return editDetect; }
    void setChoice(const FunctionChoice &choice) { functions = choice; }
    void setTool(int tool) { drawTool = tool; }
    int tool() const { return drawTool; }
    void setFreehand(bool on) { freehand = on; }
    void setCopyRequest(bool on) { copyRequest = on; }
    bool copyRequested() const { return copyRequest; }

    EditOutcome press(QPoint point);
    EditOutcome move(QPoint point);
    EditOutcome release();

    // Stores the rectangle or circle drawn (the release does; also after a
    // refusal at the limit once a region was deleted).
    EditOutcome saveNewShape();
    // Stores the polygon being drawn (also the editor's polygon button). A
    // polygon without area (all points on one spot or one line) is refused:
    // a freehand stroke is dropped, a click polygon stays open for more taps.
    EditOutcome savePolygon();
    // The filled polygon has at least one pixel that is not on its outline.
    static bool enclosesArea(const std::vector<QPoint> &points);
    // Copies the selected region (or the last deselected, or the last one)
    // centred on point; call after the operator agreed.
    EditOutcome copySelectedTo(QPoint point);
    QPoint copyPoint() const { return pendingCopyPoint; }
    // Deletes a region of the edited position; later regions move down with
    // their parameters (and output lines on position 0). False when there is
    // no such region.
    bool deleteRegion(int index);
    // Empties the edited position.
    void deleteAll();
    // The panel's move buttons: the selected region, or every region of the
    // position (each kept inside on its own), by one step. False when there
    // is nothing to move.
    bool moveRegions(int dx, int dy, bool allRegions);
    // The panel's step buttons: defining point part of the selected region
    // by one step (0..3) inside the image. False without a selection.
    bool nudgeSelected(int part, int step);
    // Selects the next region under the last selecting tap; false when none.
    bool nextRegion();
    void clearSelection();
    bool findSelectedRegion();
    // Ends the finger's gesture as a release would when its release will
    // never come (a modal dialog took the pointer): a drag keeps what it
    // moved and its mask is recomputed; a rectangle, circle or freehand
    // stroke being drawn is dropped. A click polygon keeps its taps.
    void endGesture();
    // The edited set was replaced under the editor (a save, a reload): the
    // gesture ends and the selection is looked up again in the new set.
    void editSetReplaced();
    // The pointer shape over p while no gesture runs: a resize cursor over a
    // handle of the selected rectangle or circle, size-all over a region,
    // else the arrow.
    Qt::CursorShape hoverCursor(QPoint point) const;

    int selectedRegion() const { return selected; }
    int action() const { return editAction; }
    const ROIInterface *shapeInProgress() const { return newShape.get(); }
    const std::vector<QPoint> &polygonPoints() const { return drawPoints; }
    int drawPointCount() const { return int(drawPoints.size()); }

    // Bounding rectangles of deleted regions to clear from the ignore
    // pictures when the edit is saved; forgotten when the edit is dropped.
    const std::vector<IgnoreClear> &pendingIgnoreClears() const { return ignoreClears; }
    void discardPendingIgnoreClears() { ignoreClears.clear(); }

private:
    QPoint clamped(QPoint p) const;
    ROIInterface *selectedShape() const;
    bool hits(const ROIInterface &shape, QPoint p, int *handle) const;
    void setNewRegionParams(int index);
    void storeMask(int index);
    void keepInside(ROIInterface &shape, bool keepSize);
    void endDrawing();
    // The first region of the edited position under p, looking from start
    // on and wrapping once; -1 when none.
    int regionUnder(QPoint p, int start) const;
    int regionTotal() const { return editSet.regionCount[editDetect]; }

    CameraViewState &view;
    DetectParam &editSet;
    FunctionChoice functions;
    int editDetect = 0;
    int drawTool = kToolNone;
    bool freehand = false;
    bool copyRequest = false;
    QPoint pendingCopyPoint;

    int editAction = 0;
    int hitHandle = -1;
    bool shapeEditActive = false;
    bool polygonMode = false;
    bool buttonDown = false;
    std::unique_ptr<ROIInterface> newShape;
    // The rectangle spanned by the finger; a circle's own bounding square
    // is rounded to its radius, so sizes are checked on this one.
    QRect dragRect;
    QPoint lastPoint;
    QPoint currentPoint;
    QPoint lastClickPoint;
    std::vector<QPoint> drawPoints;
    int selected = -1;
    int previousSelected = -1;
    std::vector<IgnoreClear> ignoreClears;
};
