// The statements of one file converted in order.  A conditional that
// remains (its condition was not known while reading) stays a zavro IF
// when nothing nests in it; zavro's conditionals do not nest, so a nest is
// flattened: each conditional becomes a SET of a guard name at its place,
// each region an IF on the conjunction of its guards.
#pragma once

#include <string>
#include <vector>

#include "port/conversion.h"
#include "port/convert/statements.h"

namespace port {

class Names;

class FileConverter {
public:
    FileConverter(Conversion& c, Names& names, size_t file);

    // The zavro lines of the next statement of the file; a statement that
    // cannot be converted is reported and kept as a marked comment.
    std::vector<std::string> convert(const Stmt& s);
    // Reports a conditional left open at the end of the file.
    void finish();

private:
    struct Open {
        bool guarded;
        std::string var;
        bool inElse;
    };

    void guarded(const Stmt& s, bool opens, std::vector<std::string>& lines);
    void phase(const Stmt& s, std::vector<std::string>& lines);
    // Reports the statement and keeps it as a marked comment.
    void refuse(const Stmt& s, const std::string& why, std::vector<std::string>& lines);
    std::string guard() const;

    Conversion& c_;
    Names& names_;
    size_t file_;
    StatementConverter statements_;
    std::vector<char> nested_;  // per statement: a conditional in which another nests
    std::vector<Open> open_;
    std::vector<std::string> phases_;  // the names of the open PHASEs' distances
    size_t next_ = 0;           // index of the statement being converted
};

}  // namespace port
