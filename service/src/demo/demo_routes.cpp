/*
 * Builds a demo workspace while reporting progress to the client. seed either answers with JSON
 * about an existing workspace or returns a reply whose stream callback calls run_set_up. There the
 * steps run in order and pass what they make to each other through one DemoContext. An error
 * returned inside the storage callback ends the work, and the last event, not the HTTP status,
 * tells the client how the set-up went.
 */
#include "demo/demo_routes.hpp"

#include "core/clock.hpp"
#include "core/log.hpp"
#include "demo/demo_steps.hpp"
#include "storage/storage.hpp"

namespace ostrel::service {

namespace {

bool asks_to_force(const std::optional<std::string>& value) {
  // The comparison is exact: a missing or empty value, "0" and "false" do not force, while "1",
  // "no" and "False" do.
  return value && !value->empty() && *value != "0" && *value != "false";
}

// Runs every step inside the storage module's transaction, telling the client as each one
// starts and completes, and ends with `done` or `error`.
void run_set_up(const DemoRoutesDeps& deps, const User& user, bool force,
                const ChunkWriter& write) {
  auto send = [&write](const nlohmann::json& event) { write(event_line(event)); };
  const std::vector<DemoStep> steps = demo_steps();
  // Set inside the callback, because a lost race and a real failure both come back as an error
  // result and need telling apart afterwards.
  bool made_meanwhile = false;
  auto workspace =
      deps.storage.build_demo_workspace(user.id, [&](DemoWriter& writer) -> Result<DemoWorkspace> {
        if (!force) {
          // A second set-up that started at the same time may have finished first.
          auto exists = writer.has_demo_workspace(user.id);
          if (!exists) {
            return exists.error();
          }
          if (*exists) {
            made_meanwhile = true;
            return make_error("the demo workspace was made by another request");
          }
        }
        // The first ten characters are the UTC date: 2025-03-04T05:06:07.089Z gives 2025-03-04.
        DemoContext context{writer, user, now_iso().substr(0, 10), {}, {}, {}, {}, {}, {}};
        for (std::size_t i = 0; i < steps.size(); ++i) {
          const int number = static_cast<int>(i + 1);
          send({{"step", number}, {"status", "started"}});
          // The first failing piece of work ends the whole set-up, so its step has a "started"
          // event but no "completed" one.
          for (const DemoWork& work : steps[i].work) {
            if (auto done = work(context); !done) {
              return make_error("step " + std::to_string(number) + " (" +
                                std::string(steps[i].title) + "): " + done.error().message);
            }
          }
          send({{"step", number}, {"status", "completed"}});
        }
        // Steps return no ids; they have to leave them in the context, and without both there is
        // nothing to hand back.
        if (context.organisation_id.empty() || context.project_id.empty()) {
          return make_error("the steps made no organisation or project");
        }
        return DemoWorkspace{context.organisation_id, context.project_id};
      });
  if (!workspace) {
    // Losing the race to another request is not logged as a failure, and the client gets a message
    // that says the project is there.
    if (!made_meanwhile) {
      deps.log.error("demo set-up for " + user.id + " failed: " + workspace.error().message);
    }
    send({{"status", "error"},
          {"message", made_meanwhile ? "Your demo project is already set up."
                                     : std::string(text::kDemoFailed)}});
    return;
  }
  send({{"status", "done"},
        {"organisationId", workspace->organisation_id},
        {"projectId", workspace->project_id}});
}

Reply seed(const DemoRoutesDeps& deps, RequestContext& context) {
  const bool force = asks_to_force(context.query_value("force"));
  // This early check can answer in plain JSON, before a stream begins; run_set_up repeats it
  // inside the transaction to catch a request running at the same time.
  if (!force) {
    auto existing = deps.storage.find_demo_workspace(context.user->id);
    if (!existing) {
      deps.log.error("demo set-up: " + existing.error().message);
      return failure(500, text::kInternalError);
    }
    if (*existing) {
      return success({{"existing", true},
                      {"organisationId", (*existing)->organisation_id},
                      {"projectId", (*existing)->project_id}});
    }
  }
  Reply reply;
  reply.content_type = "text/event-stream";
  reply.with_header("Cache-Control", "no-store");
  // The callback runs after this handler has returned, so it holds copies of the user and deps and
  // does not refer to context.
  reply.stream = [deps, user = *context.user, force](const ChunkWriter& write) {
    run_set_up(deps, user, force, write);
  };
  return reply;
}

}  // namespace

std::string event_line(const nlohmann::json& event) {
  // The blank line is what ends an event in this format; without it the client would go on waiting
  // for more of the same event.
  return "data: " + to_json_text(event) + "\n\n";
}

std::vector<Route> demo_routes(const DemoRoutesDeps& deps) {
  return {
      Route{"POST", "/api/demo/seed", Access::signed_in, std::nullopt, false, BodyKind::none,
            [deps](RequestContext& context) { return seed(deps, context); }},
  };
}

}  // namespace ostrel::service
