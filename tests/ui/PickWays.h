// The ways the user picks the current practice in the chooser, and moving
// the current row there first, as the user would for each way.
#pragma once

#include "ui/frmChoosePracticefrm.h"

#include <string>

enum class PickWay { OkButton, DoubleClick, EnterKey, IndicatorAndOk, IndicatorDoubleClick, TitleDoubleClick };

inline const PickWay kPickWays[] = {PickWay::OkButton,       PickWay::DoubleClick,          PickWay::EnterKey,
                                    PickWay::IndicatorAndOk, PickWay::IndicatorDoubleClick, PickWay::TitleDoubleClick};

std::string Describe(PickWay way);

// Ok: clicks the row, then Ok. Double-click: double-clicks the row. Enter:
// moves down with the arrow key, then presses Enter in the grid. Indicator
// and Ok: clicks the row's indicator, then Ok. Indicator double-click:
// double-clicks the row's indicator. Title double-click: moves down with the
// arrow key, then double-clicks the title row. Each goes through the
// framework's event dispatch, as the user's input does.
void PickRow(TfrmChoosePractice& chooser, int row, PickWay way);

// Clicks the row in the grid.
void ClickRow(TfrmChoosePractice& chooser, int row);
// Clicks the row's indicator at the left of the grid.
void ClickIndicator(TfrmChoosePractice& chooser, int row);
// Clicks or double-clicks the title row above the first column.
void ClickTitle(TfrmChoosePractice& chooser);
void DoubleClickTitle(TfrmChoosePractice& chooser);
