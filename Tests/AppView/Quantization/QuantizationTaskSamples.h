#pragma once

#include "Net/DTO/HFUploadTaskDTO.h"
#include "Net/DTO/ZQTaskDTO.h"

// A quantization task of Qwen3-8B in the given state, created and started at
// 1000 s and (when done) finished 62m 5s later.
inline ZQTaskDTO sampleQuantTask(const char* id, const char* status, double progress, const char* phase,
                                 const char* error)
{
    ZQTaskDTO made;
    made.taskId = QString::fromLatin1(id);
    made.outputName = QStringLiteral("Qwen3-8B-Zq4");
    made.status = QString::fromLatin1(status);
    made.progress = progress;
    made.phase = QString::fromLatin1(phase);
    made.error = QString::fromLatin1(error);
    made.createdAt = 1000;
    made.startedAt = 1000;
    made.completedAt = 3725.4 + 1000;
    return made;
}

// An upload of that task's output to the hub, 61.2% through.
inline HFUploadTaskDTO sampleUploadTask(const char* id, const char* status, const char* url, const char* error = "")
{
    HFUploadTaskDTO made;
    made.taskId = QString::fromLatin1(id);
    made.modelName = QStringLiteral("Qwen3-8B-Zq4");
    made.repoId = QStringLiteral("vorn-lab/Qwen3-8B-Zq4");
    made.status = QString::fromLatin1(status);
    made.progress = 61.2;
    made.repoUrl = QString::fromLatin1(url);
    made.error = QString::fromLatin1(error);
    return made;
}
