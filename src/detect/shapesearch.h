#pragma once
// Coarse-to-fine search of a ShapeModel (the search operations themselves are
// ShapeModel members). The score of a candidate centre is the mean, over the
// level's points, of the dot product of the model's and the image's unit
// gradients; points outside the image add nothing but still count.
//
// Two implementations give the same result:
// - the plain one below (shapeScoreMap, shapeScoreMapRotated), one candidate
//   at a time, used as the reference;
// - the fast one in shapesearch.cpp, which scores a tile of neighbouring
//   candidates per point with vector instructions (the per-candidate sums are
//   still added in point order, so the scores are bit-identical), reads
//   zero-padded gradient buffers instead of testing bounds, abandons tiles
//   whose bound cannot reach the best score found so far, and spreads rows
//   and angles over threads. Ties are broken afterwards in the serial order
//   (smaller angle index, then smaller y, then smaller x), so the thread
//   count never changes the result.
#include "detect/shapemodel.h"

#include <vector>

// Plain model: candidate (x, y) reads point k at (round(x + pointX), round(y + pointY)).
// Best of the window xStart..xEnd by yStart..yEnd (inclusive), row by row,
// strictly greater replaces; starts at (0, 0) with score 0.
void shapeScoreMap(const float *pointX, const float *pointY, const float *gradX, const float *gradY, int count,
                   int width, int height, const float *imageUnitX, const float *imageUnitY, int xStart, int yStart,
                   int xEnd, int yEnd, int *bestX, int *bestY, float *bestScore);

// Turned model with whole-pixel offsets. With prune, a candidate is abandoned
// (score 0) once count * threshold > (count - j) + sum after point j.
void shapeScoreMapRotated(const int *offsetX, const int *offsetY, const float *gradX, const float *gradY,
                          int count, int width, int height, const float *imageUnitX, const float *imageUnitY,
                          int xStart, int yStart, int xEnd, int yEnd, float threshold, bool prune, int *bestX,
                          int *bestY, float *bestScore);

// The angles from, from + step, ... up to to: trunc((to - from) / step) + 1 of
// them, in single precision (at least one; none for a step that is not above 0).
std::vector<float> shapeSearchAngles(float from, float to, float step);

// The level's points turned by angle degrees (x toward y).
RotatedPoints rotateShapeLevel(const ShapeModel &model, int level, float angle);

// Whether this CPU runs the 256-bit (AVX2) loops; the program itself is built
// for the baseline instruction set and asks at run time.
bool shapeSearchHasAvx2();
