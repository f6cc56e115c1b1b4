package agentapp;

import java.lang.instrument.Instrumentation;

/** The jar's launcher agent: it runs before main. */
public final class Agent {
  static volatile boolean ran;

  public static void agentmain(String options, Instrumentation instrumentation) {
    ran = true;
  }
}
