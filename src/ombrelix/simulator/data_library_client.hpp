#pragma once
// The data library's client as the shared state holds it: a shared handle passed on to whatever fetches
// historical data. It holds the data service's endpoints and credentials, so nothing of it is ever printed.
namespace ombrelix::simulator {

class DataLibraryClient {
public:
    virtual ~DataLibraryClient() = default;
};

}  // namespace ombrelix::simulator
