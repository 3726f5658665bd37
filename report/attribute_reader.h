#pragma once

#include "report/project.h"
#include "report/source_locator.h"

#include <QString>
#include <QXmlStreamAttributes>

#include <initializer_list>
#include <utility>

namespace report {

// Reads one element's attributes strictly: an attribute the element does
// not know, or a value out of its range, is an error at that attribute; a
// missing one is an error at the element.
class AttributeReader {
public:
    // Reads the start element the reader behind `source` stands on.
    AttributeReader(const QString& element, const QXmlStreamAttributes& attributes, const SourceLocator& source,
                    std::initializer_list<const char*> allowed);

    bool has(const char* name) const;
    QString text(const char* name, const QString& fallback = {}) const;
    QString required(const char* name) const;
    double number(const char* name, double min, double max, double fallback) const;
    double requiredNumber(const char* name, double min, double max) const;
    bool boolean(const char* name, bool fallback) const;

    template<typename T>
    T choice(const char* name, std::initializer_list<std::pair<const char*, T>> choices, T fallback) const
    {
        if (!has(name))
            return fallback;
        const QString value = text(name);
        for (const auto& [word, result] : choices) {
            if (value == QLatin1String(word))
                return result;
        }
        failValue(name, value, listOf(choices));
    }

    // Where the element's start tag, or one of its attributes, begins.
    SourcePos position() const;
    SourcePos position(const char* name) const;

    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAt(const char* name, const QString& what) const;

private:
    template<typename T> static QString listOf(std::initializer_list<std::pair<const char*, T>> choices)
    {
        QStringList words;
        for (const auto& choice : choices)
            words << QLatin1String(choice.first);
        return words.join(QStringLiteral(", "));
    }
    [[noreturn]] void failValue(const char* name, const QString& value, const QString& expected) const;
    [[noreturn]] void failAt(SourcePos pos, const QString& what) const;

    QString element_;
    QXmlStreamAttributes attributes_;
    const SourceLocator& source_;
    qint64 tagEnd_;
};

} // namespace report
