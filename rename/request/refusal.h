// Raised inside a run by a check that refuses its codes, before anything changed; the run's end
// carries it as a value (see outcome.h), so nothing here is shown to anybody.
#pragma once

#include "pair_checks.h"

#include <exception>

namespace vondal::rename {

class Refusal : public std::exception {
  public:
    // `text`: the problems as they read together, as the journal records them.
    Refusal(QList<PairProblem> problems, QString text) : problems_(std::move(problems)), text_(std::move(text)) {}
    const char *what() const noexcept override { return "refused"; }
    const QList<PairProblem> &problems() const { return problems_; }
    const QString &text() const { return text_; }

  private:
    QList<PairProblem> problems_;
    QString text_;
};

} // namespace vondal::rename
