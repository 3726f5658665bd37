#pragma once

class QLineEdit;
class QWidget;

namespace lookup {
class AdoQuery;
}

namespace app {

// The controls the searches read, show and hide.
struct SearchArea {
    QLineEdit* caseNumber;  // the five-position case-number box
    QLineEdit* name;        // the beginning of the name
    QWidget* questionPanel; // "search by name?"
    QWidget* namePanel;     // name box and its button
    QWidget* grid;          // the cards a name search found
};

// The search by case number and the search by name, over the one
// pensioner query. Each search sets both parameters, reopens the query
// and says so when nothing was found.
class PensionerSearch {
public:
    PensionerSearch(lookup::AdoQuery& query, const SearchArea& area) : query_(query), area_(area) {}

    void byCaseNumber();
    void byName();
    void answerYes();
    void answerNo();
    void takeFromGrid();

private:
    void reopen();
    void notFound(const char* message, QWidget* focus);

    lookup::AdoQuery& query_;
    SearchArea area_;
};

} // namespace app
