#include "controls/ButtonStripLayout.h"

#include <algorithm>

namespace {

// The flow reads the same along rows and down columns: "along" is x for rows
// and y for columns, "across" the other axis.
struct Flow {
  int buttonAlong;
  int buttonAcross;
  int separator;
  int room;

  Flow(const ButtonStripMetrics& m, SIZE available)
      : buttonAlong(m.vertical ? m.button.cx : m.button.cy),
        buttonAcross(m.vertical ? m.button.cy : m.button.cx),
        separator(m.separatorSize),
        room(m.vertical ? available.cx : available.cy) {}

  int Extent(bool separatorItem) const { return separatorItem ? separator : buttonAlong; }
  // An item that fits no line starts a line on its own only when the
  // current line holds something; an empty line keeps it.
  bool Wraps(int at, int extent) const { return at > 0 && at + extent > room; }
};

}  // namespace

SIZE ButtonStripDesiredSize(const ButtonStripKinds& items, const ButtonStripMetrics& metrics, SIZE available) {
  const Flow flow(metrics, available);
  int along = 0;
  int across = flow.buttonAcross;
  int at = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const bool separator = items[i];
    const int extent = flow.Extent(separator);
    if (flow.Wraps(at, extent)) {
      along = std::max(along, at);
      // A separator is dropped at a wrap; one that ends the strip adds no line.
      if (!(separator && i + 1 == items.size())) across += metrics.wrapSpacing + flow.buttonAcross;
      at = separator ? 0 : extent;
    } else {
      at += extent;
    }
    along = std::max(along, at);
  }
  return metrics.vertical ? SIZE{along, across} : SIZE{across, along};
}

std::vector<POINT> ButtonStripPositions(const ButtonStripKinds& items, const ButtonStripMetrics& metrics,
                                        SIZE available, SIZE client) {
  const Flow flow(metrics, available);
  const int firstLine = (metrics.vertical ? client.cy : client.cx) - flow.buttonAcross;
  int line = firstLine;
  int at = 0;
  std::vector<POINT> positions;
  positions.reserve(items.size());
  for (const bool separator : items) {
    const int extent = flow.Extent(separator);
    if (flow.Wraps(at, extent)) {
      line -= metrics.wrapSpacing + flow.buttonAcross;
      at = 0;
      if (separator) {
        positions.push_back(metrics.vertical ? POINT{at, line} : POINT{line, at});
        continue;
      }
    }
    positions.push_back(metrics.vertical ? POINT{at, line} : POINT{line, at});
    at += extent;
  }
  return positions;
}
