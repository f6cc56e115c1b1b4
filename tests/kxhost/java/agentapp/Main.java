package agentapp;

import java.lang.reflect.Field;

/** Needs what its manifest grants: java.lang opened to it, its agent run first. */
public final class Main {
  public static void main(String[] args) throws Exception {
    Field value = String.class.getDeclaredField("value");
    value.setAccessible(true);
    System.out.println("java.lang is open; agent ran: " + Agent.ran);
  }
}
