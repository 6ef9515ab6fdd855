// The three ways the user picks the current practice in the chooser, and
// moving the current row there first, as the user would for each way.
#pragma once

#include "ui/frmChoosePracticefrm.h"

#include <string>

enum class PickWay { OkButton, DoubleClick, EnterKey };

inline const PickWay kPickWays[] = {PickWay::OkButton, PickWay::DoubleClick, PickWay::EnterKey};

std::string Describe(PickWay way);

// Ok: clicks the row, then Ok. Double-click: double-clicks the row. Enter:
// moves down with the arrow key, then presses Enter in the grid. Each goes
// through the framework's event dispatch, as the user's input does.
void PickRow(TfrmChoosePractice& chooser, int row, PickWay way);

// Clicks the row in the grid.
void ClickRow(TfrmChoosePractice& chooser, int row);
