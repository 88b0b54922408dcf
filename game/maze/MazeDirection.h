// The two direction codes of the maze: route and move directions, used by the
// route, the corridor runs and the controls, and the generator's own order.
#pragma once

struct RouteDirection {
    enum Type { None = 0, Up = 1, Left = 2, Down = 3, Right = 4 };
};

struct GeneratorDirection {
    enum Type { None = 0, Up = 1, Right = 2, Down = 3, Left = 4 };
};
