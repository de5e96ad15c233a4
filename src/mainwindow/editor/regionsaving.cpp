#include "mainwindow/editor/regionsaving.h"

#include "detect/cameraview.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/templatestore.h"
#include "mainwindow/regions/regionparams.h"

#include <QDebug>
#include <algorithm>
#include <set>

using RegionParamRules::highHalf;
using RegionParamRules::lowHalf;
using RegionParamRules::maxGrey;
using RegionParamRules::minGrey;

namespace RegionSaving {

QString positionName(int machineMode, int detect)
{
    return uiText(machineMode == 0 ? 263 + detect : 372 + detect);
}

QString functionName(int function)
{
    switch (function) {
    case 0: return QStringLiteral("缺陷检测");
    case 1: return uiText(15);
    case 2: return uiText(17);
    case 3: return uiText(21);
    case 9: return uiText(570);
    case 10: return QStringLiteral("角度矫正");
    default: return QString();
    }
}

namespace {

struct Params
{
    int p1, p2, p3, function;
};

Params paramsOf(const DetectParam &set, int detect, int index)
{
    return {set.para1[detect][index], set.para2[detect][index], set.para3[detect][index], set.func[detect][index]};
}

QString num(int v) { return QString::number(v); }

QString addedDescription(const Params &p)
{
    switch (p.function) {
    case 0: return uiText(78).arg(num(p.p2), num(p.p1), num(p.p3));
    case 1: return uiText(77).arg(num(minGrey(p.p1)), num(maxGrey(p.p1)), num(p.p2), num(p.p3));
    case 2: return uiText(17);
    case 3: return uiText(79).arg(num(p.p1), num(p.p2), num(p.p3));
    case 9:
        return uiText(618).arg(num(lowHalf(p.p2)), num(lowHalf(p.p3)), num(lowHalf(p.p1)), num(highHalf(p.p2)),
                               num(highHalf(p.p3)), num(highHalf(p.p1)));
    case 10: return QStringLiteral("角度矫正");
    default: return QString();
    }
}

// One "from ... to ..." piece, present only when the values differ.
struct Piece
{
    int entry, before, after;
};

QString pieceText(const Piece &piece, bool *any)
{
    if (piece.before == piece.after)
        return QString();
    *any = true;
    return uiText(piece.entry).arg(num(piece.before), num(piece.after));
}

// The parameter part of a kept region by its new function; *any is set when
// a listed parameter differs.
QString parameterPart(const Params &o, const Params &a, bool *any)
{
    switch (a.function) {
    case 0:
        return uiText(97).arg(pieceText({94, o.p2, a.p2}, any), pieceText({95, o.p3, a.p3}, any),
                              pieceText({96, o.p1, a.p1}, any));
    case 1:
        return uiText(89).arg(pieceText({85, minGrey(o.p1), minGrey(a.p1)}, any),
                              pieceText({86, maxGrey(o.p1), maxGrey(a.p1)}, any), pieceText({87, o.p2, a.p2}, any),
                              pieceText({88, o.p3, a.p3}, any));
    case 2: return uiText(17);
    case 3:
        return uiText(93).arg(pieceText({90, o.p2, a.p2}, any), pieceText({91, o.p3, a.p3}, any),
                              pieceText({92, o.p1, a.p1}, any));
    case 9:
        return uiText(619).arg(
            pieceText({620, lowHalf(o.p2), lowHalf(a.p2)}, any), pieceText({621, lowHalf(o.p3), lowHalf(a.p3)}, any),
            pieceText({622, lowHalf(o.p1), lowHalf(a.p1)}, any), pieceText({623, highHalf(o.p2), highHalf(a.p2)}, any),
            pieceText({624, highHalf(o.p3), highHalf(a.p3)}, any), pieceText({625, highHalf(o.p1), highHalf(a.p1)}, any));
    case 10: return QStringLiteral("角度矫正");
    default: return QString();
    }
}

bool movesPosition(int function)
{
    return function == int(RegionFunction::Position) || function == int(RegionFunction::AngleCorrection);
}

} // namespace

QStringList changeLines(const DetectParam &old, const DetectParam &edited, int machineMode, int detectCount,
                        bool *positionSetup)
{
    QStringList lines;
    const int camera = edited.cameraIndex;
    const int positions = std::clamp(detectCount, 0, int(kDetectPositions));
    for (int j = 0; j < positions; ++j) {
        const QString head = uiText(73).arg(num(camera + 1), positionName(machineMode, j));
        const int oldCount = old.regionCount[j];
        const int newCount = edited.regionCount[j];
        const int total = std::min(std::max(oldCount, newCount), int(kRegionsPerPosition));
        for (int k = 0; k < total; ++k) {
            const ROIInterface *oldShape = k < oldCount ? old.region(j, k) : nullptr;
            const ROIInterface *newShape = k < newCount ? edited.region(j, k) : nullptr;
            const Params o = paramsOf(old, j, k);
            const Params a = paramsOf(edited, j, k);
            if ((oldShape && movesPosition(o.function)) || (newShape && movesPosition(a.function))) {
                if (positionSetup)
                    *positionSetup = true;
            }
            if (newShape && !oldShape) {
                lines << head + uiText(80).arg(newShape->displayName(), num(k + 1), addedDescription(a));
            } else if (oldShape && !newShape) {
                lines << head + uiText(81).arg(oldShape->displayName(), num(k + 1), functionName(o.function));
            } else if (oldShape && newShape) {
                const bool moved = !oldShape->equals(*newShape);
                const QString functionPart = o.function == a.function
                    ? uiText(84)
                    : uiText(82) + functionName(o.function) + uiText(83);
                bool parameterChanged = false;
                const QString params = parameterPart(o, a, &parameterChanged);
                if (moved || parameterChanged) {
                    lines << head + uiText(99).arg(newShape->displayName(), num(k + 1), functionPart, params,
                                                   moved ? uiText(98) : QString());
                }
            }
        }
    }
    return lines;
}

bool applyIgnoreClears(CameraViewState &view, const std::vector<RegionEditor::IgnoreClear> &ignoreClears)
{
    std::set<int> touched;
    for (const RegionEditor::IgnoreClear &clear : ignoreClears) {
        if (clear.detect < 0 || clear.detect >= kDetectPositions || view.ignoreMask[clear.detect].empty())
            continue;
        const QRect area = clear.rect.intersected(QRect(0, 0, view.imageWidth, view.imageHeight));
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::fill_n(view.ignoreMask[clear.detect].begin() + y * view.imageWidth + area.left(), area.width(), 0);
        touched.insert(clear.detect);
    }
    bool saved = true;
    for (int detect : touched)
        saved = TemplateStore::saveIgnoreMask(view, detect) && saved;
    return saved;
}

CameraSaveResult saveCamera(DetectParam &detectSet, const DetectParam &editSet, int machineMode, int detectCount,
                            RegionSetStore &store, RecordSink &sink, CameraViewState *view,
                            const std::vector<RegionEditor::IgnoreClear> &ignoreClears)
{
    CameraSaveResult result;
    if (detectSet.equals(editSet))
        return result;
    result.changed = true;

    const QStringList lines = changeLines(detectSet, editSet, machineMode, detectCount, &result.positionSetup);
    // The new set goes to the store before it replaces the detection copy:
    // a failed write keeps detection and disk on the same regions.
    DetectParam candidate(detectSet.cameraIndex);
    candidate.assign(editSet);
    candidate.cameraIndex = detectSet.cameraIndex;
    if (!store.store(candidate)) {
        qWarning("camera %d: the edited regions could not be stored; nothing changed", detectSet.cameraIndex + 1);
        result.positionSetup = false;
        return result;
    }
    detectSet.assign(candidate);
    result.stored = true;

    if (view && !ignoreClears.empty())
        result.ignorePointsSaved = applyIgnoreClears(*view, ignoreClears);

    for (const QString &line : lines) {
        if (sink.insertRecord(line))
            ++result.linesWritten;
        else
            ++result.linesFailed;
    }
    return result;
}

} // namespace RegionSaving
