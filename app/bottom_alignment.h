#pragma once

class QWidget;

// Keeps the widget on the bottom edge of its parent at the parent's full
// width, with its own height, whatever size the parent takes.
void keepOnBottomEdge(QWidget* widget);
