#pragma once

#include "bench_main.h"
#include "core/json_writer.h"
#include "core/template.h"
#include "core/vessel.h"
#include "store/f171_form.h"

#include <QFile>
#include <QList>
#include <QString>

#include <boost/json.hpp>

// For the benchmarks that write a data folder of their own and keep it between runs.

// The shipped form, built from the program's embedded assets as a new data folder gets it.
inline Template benchShippedForm()
{
    return buildF171Template(readBenchText(f171FormAsset), readBenchText(findingCategoriesAsset));
}

// Whether the store an earlier run wrote is whole and of this generation: the marker file,
// written last, holds the generation.
inline bool benchStoreReady(const QString &marker, const QByteArray &generation)
{
    QFile file(marker);
    return file.open(QIODevice::ReadOnly) && file.readAll() == generation;
}

// The templates, the fleet and the seed mark, as a seeded data folder holds them.
inline void writeBenchStoreBase(const QString &root, const QList<const Template *> &templates,
                                const QList<Vessel> &fleet)
{
    for (const Template *tmpl : templates)
        writeBenchFile(root + QStringLiteral("/template__%1.json").arg(tmpl->id),
                       writeJsonCompact(tmpl->toJson()));
    boost::json::array vessels;
    for (const Vessel &vessel : fleet)
        vessels.emplace_back(vessel.toJson());
    writeBenchFile(root + QStringLiteral("/fleet.json"), writeJsonCompact(vessels));
    writeBenchFile(root + QStringLiteral("/seed_version"), "7");
}
